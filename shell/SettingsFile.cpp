/*
 * Reads and writes the settings file as lines "KEY|fields". LoadConfig reads the whole file,
 * splits each line at bars and sets members or the shared globals (diagnostic level, word
 * processor, check layout, mail program) key by key, returning the LAST database. WriteConfig
 * builds text from the settings that have values, turns it to CR LF, writes it to a uniquely named
 * temporary file and replaces the settings file with it; SaveConfig first clears the diagnostic
 * level and the open-database fields. AppSettings holds the single instance, and SetDefaults
 * resets it while keeping its status-pane hook.
 */
#include "shell/SettingsFile.h"

#include "common/CheckLayout.h"

#include "common/Diagnostic.h"
#include "widgets/ExternalPrograms.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "common/TextFormat.h"
#include "platform/host/File.h"
#include "platform/host/Format.h"
#include "platform/host/Mail.h"
#include "platform/host/Path.h"

#include <cstdlib>
#include <vector>
#include "database/StudioFileDoor.h"
#include "platform/host/FileActs.h"

namespace {

// Anyone may read the settings file; only its owner writes it.
constexpr unsigned kSettingsFileMode = 0644;

// Fields two to six of a printer line, as many as the line has; the rest keep their values.
void ReadPrinterFields(const std::vector<std::string>& fields, stPrinterDef& def)
{
    // nDefined is cleared whatever the line holds.
    def.nDefined = 0;
    int32_t* numbers[4] = {&def.nCopies, &def.nPauseMode, &def.nWaitSeconds, &def.nPageNumbers};
    // Field i + 1 must exist: "PRINTERDEF|2|0|5" has four fields, so copies 2, pause 0, wait 5,
    // while page numbers and device keep their values. Text that is no number reads as 0.
    for (size_t i = 0; i < 4 && i + 1 < fields.size(); ++i)
        *numbers[i] = std::atoi(fields[i + 1].c_str());
    if (fields.size() > 5) def.sDevice = fields[5];
}

// format: the line's key and fields, "PRINTERDEF|%i|%i|%i|%i|%s\n" or the label printer's.
std::string PrinterLine(const char* format, const stPrinterDef& def)
{
    // The format must take four integers, then the device string, in this order.
    return Format(format, def.nCopies, def.nPauseMode, def.nWaitSeconds, def.nPageNumbers,
                  def.sDevice.c_str());
}

// Reads 4096 bytes at a time until a read returns none; a failed open or read gives false.
bool ReadWholeFile(const std::string& path, std::string& out)
{
    host::File file;
    if (!file.OpenReadOnly(path)) return false;
    char buffer[4096];
    for (;;) {
        size_t done = 0;
        if (!file.Read(buffer, sizeof buffer, &done)) return false;
        if (done == 0) break;
        out.append(buffer, done);
    }
    return true;
}

}  // namespace

CSettingsFile& AppSettings()
{
    // Built on first call, so the default backup path asks for the home folder then.
    static CSettingsFile settings;
    return settings;
}

void CSettingsFile::SetDefaults()
{
    // The hook is moved out so assigning a default object does not drop it, and put back after.
    auto hook = std::move(m_fnStatusPanesChanged);
    *this = CSettingsFile();
    m_fnStatusPanesChanged = std::move(hook);
    // These globals are not members, so the assignment above leaves them; they are reset one by
    // one.
    WordProcessorPath.clear();
    host::SetMailProgram("");
    CheckLayoutLine.clear();
    DiagnosticLevel = 0;
}

std::string CSettingsFile::DefaultBackupPath()
{
    const std::string home = host::HomeFolder();
    // With no home folder the path is empty rather than "/backup".
    return home.empty() ? std::string() : home + "/backup";
}

std::string CSettingsFile::PathIn(const std::string& folder) { return host::JoinPath(folder, kFileName); }

std::string CSettingsFile::LoadConfig(const std::string& folder)
{
    std::string last;
    std::string contents;
    // A missing or unreadable file returns "" and leaves every setting as it was.
    if (!ReadWholeFile(PathIn(folder), contents)) return last;

    size_t pos = 0;
    while (pos < contents.size()) {
        // Lines end at '\n'; the last line needs none.
        size_t end = contents.find('\n', pos);
        if (end == std::string::npos) end = contents.size();
        const std::string line = StripTrailingBlanks(contents.substr(pos, end - pos));
        pos = end + 1;

        std::vector<std::string> fields;
        // A line with no bar gives fewer than two fields and is skipped.
        if (SplitString(line, "|", fields, 0, 1) < 2) continue;
        const std::string& key = fields[0];
        if (key == "LAST") {
            last = fields[1];
        } else if (key == "BACKUP") {
            m_sBackupDrive = fields[1];
        } else if (key == "TIMEDBACKUP") {
            m_nTimedBackup = std::atoi(fields[1].c_str());
        } else if (key == "TIMEDBACKUPINTERVAL") {
            m_nTimedBackupInterval = std::atoi(fields[1].c_str());
        } else if (key == "DIAGNOSTIC") {
            DiagnosticLevel = std::atoi(fields[1].c_str());
        } else if (key == "PRINTERDEF") {
            ReadPrinterFields(fields, m_PrinterDef);
            // Copies below 1 become 1; the label printer always prints one copy.
            if (m_PrinterDef.nCopies < 1) m_PrinterDef.nCopies = 1;
        } else if (key == "LABELPRINTERDEF") {
            ReadPrinterFields(fields, m_LabelPrinterDef);
            m_LabelPrinterDef.nCopies = 1;
        } else if (key == "CHECK_LAYOUT") {
            // The whole line, key included, is kept because WriteConfig writes it back as it
            // stands.
            CheckLayoutLine = line;
        } else if (key == "SHOW") {
            // Any other value leaves the mode as it was.
            if (fields[1] == "SW_SHOWMAXIMIZED") m_nWindowMode = kShowMaximized;
        } else if (key == "STATUSPANES") {
            // Any value other than MINIMIZE means the panes are shown (0).
            m_nStatusPaneMode = fields[1] == "MINIMIZE" ? 1 : 0;
            if (m_fnStatusPanesChanged) m_fnStatusPanesChanged();
        } else if (key == "WORDPROCESSOR") {
            WordProcessorPath = fields[1];
        } else if (key == "MAILPROGRAM") {
            host::SetMailProgram(fields[1]);
        } else if (key == "OPEN" && fields.size() >= 3) {
            // Whether it changed, then the path, which may itself hold a bar.
            m_bOpenDatabaseChanged = fields[1] == "CHANGED" ? 1 : 0;
            // The path comes from the raw line after the second bar, so bars in the path survive:
            // the search starts at index 5, past the bar of "OPEN|", and "OPEN|CHANGED|a|b.dbs"
            // gives "a|b.dbs".
            m_sOpenDatabase = line.substr(line.find('|', 5) + 1);
        } else if (key == "OPENAT") {
            m_sOpenComputer = fields[1];
        } else if (key == "SHOPPINGCARTFORMAT") {
            // The key's presence alone sets it, whatever its value.
            m_bShoppingCartFormat = 1;
        }
    }
    return last;
}

bool CSettingsFile::SaveConfig(const std::string& folder, const std::string& lastDatabase)
{
    // The next start runs without a trace unless the file is edited by hand.
    DiagnosticLevel = 0;
    // With these cleared no OPEN or OPENAT line is written, so the next start sees a database
    // closed at exit.
    m_sOpenDatabase.clear();
    m_bOpenDatabaseChanged = 0;
    m_sOpenComputer.clear();
    return WriteConfig(folder, lastDatabase);
}

bool CSettingsFile::WriteConfig(const std::string& folder, const std::string& lastDatabase, bool tell)
{
    host::FileRoad fileRoad(door_road::kSettingsFile);
    std::string text;
    // Left out when empty, so LoadConfig would then return "".
    if (!lastDatabase.empty()) text += Format("LAST|%s\n", lastDatabase.c_str());
    if (!m_sOpenDatabase.empty())
        text += Format("OPEN|%s|%s\n", m_bOpenDatabaseChanged ? "CHANGED" : "SAVED", m_sOpenDatabase.c_str());
    // OPENAT is written only together with an OPEN line.
    if (!m_sOpenDatabase.empty() && !m_sOpenComputer.empty()) text += Format("OPENAT|%s\n", m_sOpenComputer.c_str());
    if (DiagnosticLevel > 0) text += Format("DIAGNOSTIC|%i\n", DiagnosticLevel);
    if (!m_sBackupDrive.empty()) text += Format("BACKUP|%s\n", m_sBackupDrive.c_str());
    if (m_nTimedBackup > 0) text += Format("TIMEDBACKUP|%i\n", m_nTimedBackup);
    if (m_nTimedBackupInterval > 0)
        text += Format("TIMEDBACKUPINTERVAL|%i\n", m_nTimedBackupInterval);
    if (!WordProcessorPath.empty()) text += Format("WORDPROCESSOR|%s\n", WordProcessorPath.c_str());
    if (!host::GetMailProgram().empty())
        text += Format("MAILPROGRAM|%s\n", host::GetMailProgram().c_str());
    if (m_bShoppingCartFormat == 1) text += "SHOPPINGCARTFORMAT|TRUE\n";
    if (!m_PrinterDef.sDevice.empty())
        text += PrinterLine("PRINTERDEF|%i|%i|%i|%i|%s\n", m_PrinterDef);
    if (!m_LabelPrinterDef.sDevice.empty())
        text += PrinterLine("LABELPRINTERDEF|%i|%i|%i|%i|%s\n", m_LabelPrinterDef);
    if (!CheckLayoutLine.empty()) text += CheckLayoutLine + "\n";
    // SHOW and STATUSPANES are always written, so a loaded file sets both.
    text += m_nWindowMode == kShowMaximized ? "SHOW|SW_SHOWMAXIMIZED\n" : "SHOW|SW_SHOWNORMAL\n";
    text += m_nStatusPaneMode == 0 ? "STATUSPANES|SHOWNORMAL\n" : "STATUSPANES|MINIMIZE\n";

    text = WithCrLf(text);

    const std::string path = PathIn(folder);
    host::FileRoad ownFile(door_road::kSettingsFile,
                           host::FilesStartingWith({{host::DirectoryPart(path), host::FileNamePart(path)}}));
    // A name of its own: copies that share the program's folder never write into one file.
    std::string temp;
    bool ok = false;
    {
        host::File file;
        // The ".$$$" name is only a base; the unique name made is read back from the file.
        if (file.CreateUnique(path + ".$$$", kSettingsFileMode)) {
            temp = file.Path();
            size_t done = 0;
            // A short write counts as failure; the data is flushed before closing.
            ok = file.Write(text.data(), text.size(), &done) && done == text.size() && file.Flush();
            // Close runs even after a failed write, so the file is never left open.
            ok = file.Close() && ok;
        }
    }
    // The old file is replaced only once the temporary one is fully written and closed; otherwise
    // the old one stays.
    if (ok) ok = host::ReplaceFile(temp, path);
    if (!ok) {
        // The temporary file is removed only when one was made.
        if (!temp.empty()) host::DeleteFile(temp);
        if (tell) GetResponse("Cannot save configuration file", MB_OK);
    }
    return ok;
}
