/*
 * Shows one database block as two byte lists, header and body, and writes the edited bytes back on
 * OK. OnInitDialog reads the block at m_nBlockLocation into m_Header and, through the engine's
 * shared buffer, into m_ReadBody. It keeps these as-read copies beside the editable m_Header and
 * m_Body, and EditByte changes only the editable copies before refilling a list. OnOK compares the
 * copies with what was read, takes the database lock, rereads the block to check it still matches,
 * and then writes header and body. The refresh hold taken in OnShowWindow is released in
 * OnDestroy, keyed by the same label.
 */
#include "dialogs/DialogRecordDump.h"

#include "widgets/Prompts.h"
#include "common/QuestionBox.h"
#include "database/Database.h"
#include "platform/host/Format.h"
#include "platform/ui/ListBox.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

namespace {

const ui::DialogTemplate kRecordDumpTemplate{302, "Record dump", 195, 324, {
    {ui::Ctl::Label, -1, "Header"},
    {ui::Ctl::ListBox, CDialogRecordDump::kIdHeaderList, ""},
    {ui::Ctl::Label, -1, "Data"},
    {ui::Ctl::ListBox, CDialogRecordDump::kIdDataList, ""},
    {ui::Ctl::Button, CDialogRecordDump::kIdEditHeader, "Edit"},
    {ui::Ctl::Button, CDialogRecordDump::kIdEditData, "Edit"},
    {ui::Ctl::DefButton, ui::IDOK, "OK"},
    {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
}};

// Passed to both DisableRefreshOn and DisableRefreshOff, so the two calls name the same string and
// pair up.
const char* const kRecordDumpRefreshLabel = "CDialogRecordDump";

}  // namespace

CDialogRecordDump::CDialogRecordDump(CDatabase* database, ui::Window* parent)
    : ui::Dialog(kRecordDumpTemplate, parent), m_pDB(database)
{
}

// Little-endian 16-bit value from bytes 16 and 17: a low byte of 0x2C (44) and a high byte of 0x01
// give 44 + 256 = 300. Both helpers read the current m_Header, so they follow edits made in the
// header list.
uint32_t CDialogRecordDump::HeaderBlockLength() const { return m_Header[16] | (m_Header[17] << 8); }
uint32_t CDialogRecordDump::HeaderDataLength() const { return m_Header[18] | (m_Header[19] << 8); }

bool CDialogRecordDump::OnInitDialog()
{
    ui::Dialog::OnInitDialog();
    // Cleared first so that a failed read leaves OK refusing to write.
    m_bHeaderRead = m_bBodyRead = false;
    if (m_pDB && m_nBlockLocation != LOC_NONE &&
        m_pDB->ReadDbBlock(m_nBlockLocation, m_Header.data(), m_pDB->m_nHeaderLen, false) > 0) {
        m_bHeaderRead = true;
        // The length as first read is kept as the limit EditByte enforces on later edits of bytes
        // 16-17.
        m_nOwnBlockLength = HeaderBlockLength();
        // A zero-length block has no body to read and counts as read.
        m_bBodyRead = m_nOwnBlockLength == 0 ||
                      m_pDB->ReadDbBlock(m_nBlockLocation + m_pDB->m_nHeaderLen, m_pDB->m_cBuffer,
                                         m_nOwnBlockLength, false) > 0;
        m_ReadHeader = m_Header;
        // The body is copied out of m_cBuffer at once, since that buffer belongs to the engine.
        // After a failed body read the copy is empty.
        m_ReadBody.assign(m_pDB->m_cBuffer, m_pDB->m_cBuffer + (m_bBodyRead ? m_nOwnBlockLength : 0));
        m_Body = m_ReadBody;
        if (!m_bBodyRead)
            GetResponse(Format("Error in reading the record at file location %u", m_nBlockLocation));
    } else {
        // Without a header, both lists stay empty because m_bHeaderRead and m_bBodyRead are false;
        // zeroing keeps the derived lengths at 0.
        m_Header.fill(0);
        GetResponse(Format("Error in reading the record header at file location %u", m_nBlockLocation));
    }
    FillHeaderList();
    FillDataList();
    return true;
}

void CDialogRecordDump::FillHeaderList()
{
    ui::ListBox* list = List(kIdHeaderList);
    if (!list) return;
    list->ResetContent();
    if (!m_bHeaderRead) return;
    // One line per header byte, showing the offset, the decimal value and, above 31, the byte as a
    // character: byte 5 holding 65 shows as "     5[ 65]A". The item data is the offset, which
    // EditByte uses as the index.
    for (int i = 0; i < static_cast<int>(m_Header.size()); ++i) {
        const unsigned v = m_Header[static_cast<size_t>(i)];
        const std::string line = v > 31 ? Format("%6i[%3i]%c", i, static_cast<int>(v), static_cast<char>(v))
                                        : Format("%6i[%3i]", i, static_cast<int>(v));
        list->SetItemData(list->AddString(line), i);
    }
}

void CDialogRecordDump::FillDataList()
{
    ui::ListBox* list = List(kIdDataList);
    if (!list) return;
    list->ResetContent();
    if (!m_bBodyRead || !m_pDB) return;
    // The row count follows the current header's block length, not the body's size, so lowering
    // bytes 16-17 hides the tail rows. Rows at or beyond the data length in bytes 18-19 are
    // labelled "Not data".
    const uint32_t length = HeaderBlockLength();
    const uint32_t dataLength = HeaderDataLength();
    for (uint32_t i = 0; i < length; ++i) {
        // Rows past the end of the body copy show 0 instead of reading out of range.
        const unsigned v = i < m_Body.size() ? m_Body[i] : 0;
        const char* label = i < dataLength ? "Data" : "Not data";
        const std::string line =
            v > 31 ? Format("%6i[%3i]%c %s", static_cast<int>(i), static_cast<int>(v), static_cast<char>(v), label)
                   : Format("%6i[%3i]  %s", static_cast<int>(i), static_cast<int>(v), label);
        list->SetItemData(list->AddString(line), static_cast<intptr_t>(i));
    }
}

void CDialogRecordDump::EditByte(bool header)
{
    ui::ListBox* list = List(header ? kIdHeaderList : kIdDataList);
    if (!list || !m_pDB) return;
    // Negative when nothing is selected, after the "No item selected" message.
    const intptr_t index = GetListSelData(*list, "No item selected");
    if (index < 0) return;
    // A data row beyond the body copy cannot be edited.
    if (!header && static_cast<size_t>(index) >= m_Body.size()) return;
    uint8_t* byte = header ? &m_Header[static_cast<size_t>(index)] : &m_Body[static_cast<size_t>(index)];
    const std::string shown = Format("%i", static_cast<int>(*byte));
    const std::string entered = PromptForString("New value", 6, shown, 0);
    // An empty answer is the prompt's Cancel: the byte stays as it was.
    if (entered.empty() || entered == shown) return;
    // Parsed as decimal and cut to the low 8 bits: "300" stores 44, "-1" stores 255, and text that
    // is not a number stores 0.
    const uint8_t value = static_cast<uint8_t>(std::strtol(entered.c_str(), nullptr, 10) & 0xFF);
    // A block length change is tried on a copy first. With an own length of 300, setting byte 17
    // to 2 gives 44 + 512 = 556, which is refused and leaves the header as it was.
    if (header && (index == 16 || index == 17)) {
        std::array<uint8_t, DB_HEADER_LEN> changed = m_Header;
        changed[static_cast<size_t>(index)] = value;
        const uint32_t length = changed[16] | (changed[17] << 8);
        if (length > m_nOwnBlockLength) {
            GetResponse(Format("The block length can not exceed the block's own length of %u bytes.", m_nOwnBlockLength));
            return;
        }
    }
    *byte = value;
    if (header) FillHeaderList();
    else FillDataList();
}

void CDialogRecordDump::OnOK()
{
    // Nothing is written when either read failed, but the dialog still closes with IDOK.
    if (!m_bHeaderRead || !m_bBodyRead || !m_pDB) {
        GetResponse("The record could not be read, so nothing is written.");
        EndDialog(ui::IDOK);
        return;
    }
    const uint32_t length = HeaderBlockLength();
    // Only the first length bytes of the body are written, with length taken from the edited
    // header and capped at what the body copy holds.
    const std::vector<uint8_t> body(m_Body.begin(), m_Body.begin() + std::min<size_t>(length, m_Body.size()));
    // Nothing changed, nothing written: the block may hold another desk's save by now.
    const bool bodyChanged = !std::equal(body.begin(), body.end(), m_ReadBody.begin(),
                                         m_ReadBody.begin() + std::min<size_t>(length, m_ReadBody.size()));
    if (m_Header == m_ReadHeader && !bodyChanged) {
        EndDialog(ui::IDOK);
        return;
    }
    // On a lock failure the dialog stays open, so OK can be pressed again.
    if (!m_pDB->LockDatabase("edit record")) {
        GetResponse(m_pDB->GetLockFailure().empty() ? std::string("The database is locked by another user.\nNothing was "
                                                                  "written; please try again.")
                                                    : m_pDB->GetLockFailure() + "\nNothing was written.");
        return;
    }
    // Written only over the bytes the dialog showed: a block another desk saved into since is left
    // as that desk wrote it.
    std::array<uint8_t, DB_HEADER_LEN> header{};
    // Sized to the body as read, so the reread compares exactly the bytes the dialog opened with.
    // An empty body skips that read.
    std::vector<uint8_t> stored(m_ReadBody.size());
    const bool same =
        m_pDB->ReadDbBlock(m_nBlockLocation, header.data(), DB_HEADER_LEN, true) == DB_HEADER_LEN &&
        header == m_ReadHeader &&
        (stored.empty() || m_pDB->ReadDbBlock(m_nBlockLocation + m_pDB->m_nHeaderLen, stored.data(),
                                              static_cast<uint32_t>(stored.size()), true) == stored.size()) &&
        stored == m_ReadBody;
    // The lock is released before the message. The dialog closes with IDCANCEL because its copies
    // no longer match the file.
    if (!same) {
        m_pDB->UnlockDatabase();
        GetResponse(Format("The record at file location %u was changed on another computer after it was shown.\n"
                           "Nothing was written; open it again to edit it.",
                           m_nBlockLocation));
        EndDialog(ui::IDCANCEL);
        return;
    }
    stDataHeader changed;
    // The edited bytes are unpacked into stDataHeader, so the header goes through WriteDbHeader
    // rather than being written as raw bytes.
    changed.Unpack(m_Header.data());
    bool ok = m_pDB->WriteDbHeader(m_nBlockLocation, changed, true) == DB_HEADER_LEN;
    if (!ok) GetResponse(Format("Error in writing the record header at file location %u", m_nBlockLocation));
    const uint32_t written = static_cast<uint32_t>(body.size());
    // The body is written only after the header write succeeded, and not at all when the length is
    // 0.
    if (ok && written > 0 &&
        m_pDB->WriteDbBlock(m_nBlockLocation + m_pDB->m_nHeaderLen, body.data(), written, true) != written) {
        GetResponse(Format("Error in writing the record at file location %u", m_nBlockLocation));
        ok = false;
    }
    // Released on every path past the lock. After a write error the dialog stays open.
    m_pDB->UnlockDatabase();
    if (ok) EndDialog(ui::IDOK);
}

bool CDialogRecordDump::OnCommand(int id, int code)
{
    if (id == kIdEditHeader && code == ui::BN_CLICKED) {
        EditByte(true);
        return true;
    }
    if (id == kIdEditData && code == ui::BN_CLICKED) {
        EditByte(false);
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void CDialogRecordDump::OnShowWindow(bool show)
{
    ui::Dialog::OnShowWindow(show);
    // m_bRefreshHeld keeps repeated shows from disabling refresh more than once, so the single
    // DisableRefreshOff in OnDestroy balances it.
    if (show && !m_bRefreshHeld && m_pDB) {
        m_pDB->DisableRefreshOn(kRecordDumpRefreshLabel);
        m_bRefreshHeld = true;
    }
}

void CDialogRecordDump::OnDestroy()
{
    ui::Dialog::OnDestroy();
    if (m_bRefreshHeld && m_pDB) {
        m_pDB->DisableRefreshOff(kRecordDumpRefreshLabel);
        m_bRefreshHeld = false;
    }
}
