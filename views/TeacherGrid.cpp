/*
 * Builds a one-day schedule grid with a column per active teacher and a row per time, and lets a
 * click on a cell add an entry or edit one of its lessons. FillGrid collects the teachers into
 * m_aTeachers and deals the day's lesson entries out to them. It builds m_aTimes from the
 * configured slots plus every lesson time. LessonsAt matches entries to a time row by whole
 * minute, both when cells are written and when the click menu lists lessons. The command rows move
 * m_dStart and m_dEnd by one day or back to today, then rebuild.
 */
#include "views/TeacherGrid.h"
#include "widgets/CommandTable.h"
#include "views/WindowMenus.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/Diagnostic.h"
#include "database/Database.h"
#include "dialogs/DialogMenu.h"
#include "platform/host/Format.h"
#include "platform/host/WaitCursor.h"
#include "platform/ui/Menu.h"
#include "views/GridCommands.h"

using ui::Item;

namespace {

constexpr int kMenuTeachers = 115;
using namespace grid_commands;
constexpr uint32_t kTeacherGridHelpTopic = 131187;

// Click menu choices; entries are numbered from 0.
constexpr int kTeacherGridAddNonPriceList = -3;
constexpr int kTeacherGridAddPriceList = -2;

}  // namespace

void RegisterTeacherGridMenu()
{
    static const ui::MenuTemplate teachers = {kMenuTeachers, {
        Item(kCmdExit, "e&Xit"), Item(kCmdNextDay, "&Next"), Item(kCmdPreviousDay, "p&Revious"),
        Item(kCmdCurrent, "&Current"), Item(kCmdPrint, "&Print"), Item(kCmdHelp, "&Help"),
    }};
    ui::RegisterMenu(teachers, "CTeacherGrid");
    SetWindowRows(kMenuTeachers, CTeacherGrid::CommandRows());
}

namespace {

// The moment in whole minutes, for comparing to the minute.
long long Minutes(DATE date) { return std::llround(date * 1440.0); }

// The lesson token behind a 'T' entry; none when the indexes do not hold.
const CScheduleToken* LessonToken(const stDataToken& e)
{
    // Only entries of kind 'T' with a record lead to a token. index1 picks the purchase's item and
    // index2 the token in it, each checked against its list's size.
    if (e.type != 'T' || e.record == nullptr) return nullptr;
    const auto* purchase = static_cast<const CPurchaseRecord*>(e.record);
    if (e.index1 < 0 || static_cast<size_t>(e.index1) >= purchase->m_Items.size()) return nullptr;
    const auto& tokens = purchase->m_Items[static_cast<size_t>(e.index1)]->m_Tokens;
    if (e.index2 < 0 || static_cast<size_t>(e.index2) >= tokens.size()) return nullptr;
    return tokens[static_cast<size_t>(e.index2)].get();
}

// Every lesson of the day is shown, a taken one too (its text marks it).
bool IsShownLesson(const stDataToken& e)
{
    return LessonToken(e) != nullptr;
}

// One line of a cell: a "|" would split the entry over two lines.
std::string CellLine(std::string text)
{
    std::replace(text.begin(), text.end(), '|', ' ');
    return text;
}

}  // namespace

CTeacherGrid::CTeacherGrid(ui::Window* parent, CDatabase* database)
    : CStudioGrid(parent, database, &CDatabase::m_pTeacherGrid, "CTeacherGrid::OnUpdateGridMsg()\n")
{
    RegisterTeacherGridMenu();
    m_dStart = GetToday(0);
    m_dEnd = m_dStart + 1.0;
    CreateGridFrame("Teacher schedule", kMenuTeachers, parent);
    BuildGrid();
}

std::vector<const stDataToken*> CTeacherGrid::LessonsAt(const stTeacherIndex& teacher, size_t row) const
{
    std::vector<const stDataToken*> out;
    // Each call scans all of the teacher's entries, so a fill does this once per teacher per time
    // row.
    for (const stDataToken& e : teacher.entries)
        if (IsShownLesson(e) && Minutes(e.date) == Minutes(m_aTimes[row])) out.push_back(&e);
    return out;
}

void CTeacherGrid::FillGrid()
{
    const stParameters& p = m_pDB->m_Parameters;
    m_nTitleFontSize = p.GetByte(param::kScheduleHeaderFont) * 10;
    m_nCellFontSize = p.GetByte(param::kScheduleCellFont) * 10;
    m_strTitle = FormatDateTime(m_dStart, "%A %B %d, %Y");
    host::WaitCursor wait;

    m_aTeachers.clear();
    std::unordered_map<uint32_t, size_t> columnOf;
    // Only persons of type 'E' with status 'A' get a column. columnOf maps a person's code to that
    // column; emplace keeps the first column for a repeated code, so a later person with the same
    // code gets a column but no lessons.
    for (const stIndex& e : *m_pDB->GetItemList(TABLE_PERSON)) {
        auto* person = static_cast<CPerson*>(e.pItem);
        if (person->m_cType != 'E' || person->m_cStatus != 'A') continue;
        columnOf.emplace(person->m_nCode, m_aTeachers.size());
        stTeacherIndex teacher;
        teacher.pPerson = person;
        m_aTeachers.push_back(std::move(teacher));
    }
    // The day's lessons gathered once and dealt out: a teacher's are those the teacher gives or
    // bought, in the order a gathering for that teacher alone gives them.
    std::vector<stDataToken> day;
    m_pDB->GetAllScheduleItems(-1, day, 1, m_dStart, m_dEnd, 1);
    for (const stDataToken& e : day) {
        if (e.type != 'T' || e.record == nullptr) continue;
        const auto* purchase = static_cast<const CPurchaseRecord*>(e.record);
        const CScheduleToken* token = LessonToken(e);
        if (token == nullptr) continue;
        // An entry goes to up to three columns: the token's m_nField8 person, the purchase's
        // person and its second person. dealt keeps a column from getting the same entry twice, as
        // when the buyer and the m_nField8 person are one teacher. Codes with no column are passed
        // over.
        size_t dealt[3];
        size_t count = 0;
        for (uint32_t code : {token->m_nField8, purchase->m_nPerson, purchase->m_nSecondPerson}) {
            const auto at = columnOf.find(code);
            if (at == columnOf.end() || std::find(dealt, dealt + count, at->second) != dealt + count) continue;
            dealt[count++] = at->second;
            m_aTeachers[at->second].entries.push_back(e);
        }
    }

    m_aTimes.clear();
    // Times are kept unique to the minute, so a lesson at a slot's time adds no second row.
    auto addTime = [this](DATE t) {
        const long long m = Minutes(t);
        if (std::none_of(m_aTimes.begin(), m_aTimes.end(), [m](DATE d) { return Minutes(d) == m; }))
            m_aTimes.push_back(t);
    };
    // The first slot is the shown day's midnight plus the start hour and minute. With a 9:00
    // start, 4 increments and 30 minutes each, the slots are 9:00, 9:30, 10:00 and 10:30.
    const DATE first = AddToDate(std::floor(m_dStart), 0, p.GetInt(param::kStartHour), p.GetInt(param::kStartMinute), 0);
    const int slots = p.GetInt(param::kIncrements);
    const int length = p.GetInt(param::kMinutesPerIncrement);
    for (int i = 0; i < slots; ++i) addTime(AddToDate(first, 0, 0, i * length, 0));
    // A lesson between the slots or outside them gets its own row, so every lesson has a row to
    // show in.
    for (const stTeacherIndex& t : m_aTeachers)
        for (const stDataToken& e : t.entries)
            if (IsShownLesson(e)) addTime(e.date);
    // The list was filled slots first and lessons after, so sorting by minute puts it in the order
    // of the day.
    std::sort(m_aTimes.begin(), m_aTimes.end(), [](DATE a, DATE b) { return Minutes(a) < Minutes(b); });

    const uint32_t header = p.GetUInt(param::kLabelColour);
    const uint32_t cell = p.GetUInt(param::kCellColour);
    m_Cells.SetSize(static_cast<int>(m_aTimes.size()) + 1, static_cast<int>(m_aTeachers.size()) + 1);
    m_Cells.SetAt(0, 0, "Time/Teacher", header);
    for (size_t i = 0; i < m_aTimes.size(); ++i)
        m_Cells.SetAt(static_cast<int>(i) + 1, 0, FormatDateTime(m_aTimes[i], "%I:%M%p"), header);
    for (size_t t = 0; t < m_aTeachers.size(); ++t) {
        std::string name;
        m_pDB->GetPersonName(name, m_aTeachers[t].pPerson->m_nCode, 0);
        m_Cells.SetAt(0, static_cast<int>(t) + 1, name, header);
        // The diagnostic lines only trace the matching and change no cell.
        if (DiagnosticLevel > 0) WriteDiagnosticFormat("For %s\n", name.c_str());
        for (size_t i = 0; i < m_aTimes.size(); ++i) {
            if (DiagnosticLevel > 0)
                WriteDiagnosticFormat(" Testing time array date %f %s\n", m_aTimes[i],
                                      FormatDateTime(m_aTimes[i], "%m/%d/%Y %H:%M").c_str());
            if (DiagnosticLevel > 0)
                for (const stDataToken& e : m_aTeachers[t].entries)
                    WriteDiagnosticFormat("  Against pScheduleArray date %f %s (%f)\n", e.date,
                                          FormatDateTime(e.date, "%m/%d/%Y %H:%M").c_str(), e.date - m_aTimes[i]);
            std::string text;
            // A cell lists its lessons one per line, joined by '|'; a time with no lesson gets an
            // empty string.
            for (const stDataToken* e : LessonsAt(m_aTeachers[t], i)) {
                if (DiagnosticLevel > 0) WriteDiagnosticString("  Add item\n");
                std::string kindText, shortText, longText;
                m_pDB->MakeScheduleText(e, kindText, shortText, longText, 1);
                if (!text.empty()) text += "|";
                text += CellLine(shortText);
            }
            m_Cells.SetAt(static_cast<int>(i) + 1, static_cast<int>(t) + 1, text, cell);
        }
    }
    m_bLandscape = 1;
    m_bRepeatLabelRow = 1;
    m_bRepeatLabelColumn = 1;
}

std::vector<stMenuCommand> CTeacherGrid::CommandRows()
{
    using R = MenuRule;
    using G = CTeacherGrid;
    // The day after (+1) or before (-1).
    static constexpr auto step = [](ui::Window& w, int days) {
        G* g = CommandTarget<G>(w);
        if (g == nullptr) return;
        g->m_dStart += days;
        g->m_dEnd += days;
        g->BuildGrid();
    };
    return {
        {0, kCmdExit, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) g->DestroyWindow();
         }},
        {0, kCmdNextDay, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, 1); }},
        {0, kCmdPreviousDay, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) { step(w, -1); }},
        {0, kCmdCurrent, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->m_dStart = GetToday(0);
                 g->m_dEnd = g->m_dStart + 1.0;
                 g->BuildGrid();
             }
         }},
        {0, kCmdPrint, R::Always, 0, true, false, kRoadMenu, RunOn<G, &G::PrintCurrentGrid>},
        {0, kCmdHelp, R::Always, 0, true, false, kRoadMenu, [](ui::Window& w, int) {
             if (G* g = CommandTarget<G>(w)) {
                 g->CallHelp(kTeacherGridHelpTopic);
             }
         }},
        // A click on a cell offers what to add or open there.
        {0, kCmdGridCellClick, R::Always, 0, true, false, kRoadMouse, nullptr},
    };
}

void CTeacherGrid::OnGridLButtonDown(int x, int y)
{
    if (!m_pDB) return;
    BeforeGridUse();
    CellFromPoint(0, x, y);
    // A hit column of 2 maps to the first teacher and a hit row of 2 to the first time. Anything
    // before that, or past the lists, ends the click.
    const int column = m_nHitColumn - 2;
    const int row = m_nHitRow - 2;
    // The click also stops when the mouse road of kCmdGridCellClick may not run.
    if (column < 0 || row < 0 || static_cast<size_t>(column) >= m_aTeachers.size() ||
        static_cast<size_t>(row) >= m_aTimes.size() || !RoadRuns(kCmdGridCellClick))
        return;
    const stTeacherIndex& teacher = m_aTeachers[static_cast<size_t>(column)];
    // What the menu needs afterwards is taken now: the grid may be rebuilt while it is open.
    const uint32_t teacherCode = teacher.pPerson->m_nCode;
    const DATE when = m_aTimes[static_cast<size_t>(row)];
    CDialogMenu menu(m_pDB, "Select", 'S', 'N', -1, 0, "", this);
    menu.AddItem(static_cast<uint32_t>(kTeacherGridAddNonPriceList), "Add schedulable non-pricelist event");
    menu.AddItem(static_cast<uint32_t>(kTeacherGridAddPriceList), "Add schedulable pricelist event (e.g. standing lesson)");
    std::vector<stDataToken> lessons;
    std::vector<stShownEntry> shown;
    // Lessons are offered for editing only when the database has an edit callback. Each gets its
    // index as its menu id, and its entry and shown state are copied, so the choice can be checked
    // after the menu closes.
    if (m_pDB->m_fnEditScheduleEntry)
        for (const stDataToken* e : LessonsAt(teacher, static_cast<size_t>(row))) {
            std::string kindText, shortText, longText;
            m_pDB->MakeScheduleText(e, kindText, shortText, longText, 1);
            menu.AddItem(static_cast<uint32_t>(lessons.size()), Format("Edit: %s", CellLine(shortText).c_str()));
            lessons.push_back(*e);
            shown.push_back(m_pDB->TakeShownEntry(*e));
        }
    const int choice = static_cast<int>(menu.DoModal());
    CDatabase* db = m_pDB;
    int result = 0;
    if (choice == kTeacherGridAddNonPriceList || choice == kTeacherGridAddPriceList) {
        CScheduleRecord item;
        // The non-pricelist choice makes a kind 'N' item and the pricelist one a kind 'S' item,
        // for the clicked teacher and time.
        item.m_cKind = choice == kTeacherGridAddNonPriceList ? 'N' : 'S';
        item.m_nTeacher = teacherCode;
        item.m_dFirstDate = when;
        result = db->AddTableItem(TABLE_SCHEDULE, LOC_NONE, &item, 1, 0, nullptr);
    } else if (choice >= 0 && static_cast<size_t>(choice) < lessons.size()) {
        // The lesson chosen, while its place still holds it as the menu showed it.
        const size_t at = static_cast<size_t>(choice);
        // When the place no longer holds the lesson as the menu showed it, nothing is edited and
        // result stays 0.
        if (db->ConfirmShownInPlace(shown[at], lessons[at])) result = db->m_fnEditScheduleEntry(lessons[at]);
    }
    // Only a result of 1 rebuilds, and only while the window is still created.
    if (result == 1 && IsCreated()) BuildGrid();
}
