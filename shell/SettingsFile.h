#pragma once
// CSettingsFile: the desk's own settings, "Dorvalquintex.cfg" in the program folder. One line a
// setting, "KEY|value" (printer definitions: "KEY|copies|n|n|n|name"), keys upper case and
// compared exactly. LoadConfig reads it once at start-up; SaveConfig writes it once at exit, to a
// temporary file beside it that then replaces it, so a failed save leaves the old file whole.
//
// The word processor and the diagnostic level live in common/'s globals (WordProcessorPath,
// DiagnosticLevel), where the rest of the program reads them; the other settings are members.

#include "common/PrinterDef.h"

#include <cstdint>
#include <functional>
#include <string>

class CSettingsFile {
public:
    static constexpr const char* kFileName = "Dorvalquintex.cfg";
    // Window modes (show commands).
    static constexpr int kShowNormal = 1;
    static constexpr int kShowMaximized = 3;

    // Back to the defaults of a desk without a settings file.
    void SetDefaults();

    // Reads "<folder>\Dorvalquintex.cfg" into the settings and gives the last database (LAST),
    // "" when the file or the key is missing. A missing or unreadable file is silent.
    std::string LoadConfig(const std::string& folder);
    // Resets the diagnostic level to 0, then writes every setting that has a value, with
    // `lastDatabase` as LAST. False after "Cannot save configuration file". The program ends
    // here: no database is left open (no OPEN line).
    bool SaveConfig(const std::string& folder, const std::string& lastDatabase);
    // The same while the program runs (a database opened or closed): the diagnostic level stays
    // and is written, and a database open here is written as OPEN, so that a start after a run
    // that never reached SaveConfig knows the last database and that it was left open.
    // A file that cannot be written is told only with `tell`.
    bool WriteConfig(const std::string& folder, const std::string& lastDatabase, bool tell = true);

    // The database open at this desk, and whether this desk changed it since it was opened or
    // last backed up (the backup its close would make is due); read back from the file: the one
    // a run left open when it ended without its exit (killed, crashed, power lost).
    std::string m_sOpenDatabase;
    int32_t m_bOpenDatabaseChanged = 0;
    // The computer whose run wrote that line (copies may share the program's folder); empty in
    // a file written before it was noted.
    std::string m_sOpenComputer;

    // The settings file's path in a folder.
    static std::string PathIn(const std::string& folder);

    // Runs when a STATUSPANES line is read (the main frame resizes its panes at once).
    std::function<void()> m_fnStatusPanesChanged;

    // The backup path offered first: the folder "backup" in the user's home.
    static std::string DefaultBackupPath();
    std::string m_sBackupDrive = DefaultBackupPath();
    int32_t m_nTimedBackup = 0;
    int32_t m_nTimedBackupInterval = 0;  // minutes
    int32_t m_bShoppingCartFormat = 0;
    stPrinterDef m_PrinterDef;
    stPrinterDef m_LabelPrinterDef;
    int32_t m_nWindowMode = kShowNormal;
    int32_t m_nStatusPaneMode = 1;       // 1 panes minimised, 0 shown
};

// The program's one set of settings.
CSettingsFile& AppSettings();
