/*
 * Runs two copies of the program on one LAN database: this process opens it as the first desk
 * while a driver process, started in a subfolder, opens it as the second. SetUp builds a temporary
 * folder, points the runtime folder and the computer, address and server variables at loopback,
 * picks a free LAN file name, writes the user entries and computer lists, fills the database once
 * with the network off, then opens it again linked, with a window that passes LAN messages to it.
 * Run sends the other copy a command and pumps this copy's messages until its answer comes; Land
 * also waits for the resulting refresh notice; RunUntil repeats a command until an expected
 * answer. TearDown undoes SetUp, stopping the other copy before this copy's database closes.
 */
#include "tests/support/BesideCopyTest.h"

#include "platform/host/DeskWait.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "database/LanServer.h"
#include "dialogs/DatabaseDialogs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

// Every variable SetUp sets; TearDown unsets each so that later tests start without them.
constexpr const char* kEnvironment[] = {"XDG_RUNTIME_DIR", "DORVALQUINTEX_COMPUTERNAME", "DORVALQUINTEX_ADDRESS",
                                        "DORVALQUINTEX_SERVER"};

// The window that takes the LAN link's message 0x404, as the main frame does.
class CMessageWindow : public ui::Window {
public:
    // Set once the linked database exists and cleared in TearDown before it is destroyed, so a
    // late message falls through to the base handling.
    CDatabase* m_pDb = nullptr;
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // Only this message with wParam 1 reaches the database; any other goes to the base window.
        if (message == WM_MAINFRAME_MSG && wParam == 1 && m_pDb) {
            m_pDb->OnMessage();
            return 0;
        }
        return ui::Window::OnMessage(message, wParam, lParam);
    }
};

}  // namespace

BesideCopyTest::BesideCopyTest(std::string prefix) : prefix_(std::move(prefix)) {}
BesideCopyTest::~BesideCopyTest() = default;

// SetUp queues one script before each OpenDatabase call, since each opening needs its own entered
// text.
void BesideCopyTest::ScriptPassword(const std::string& text)
{
    ui::test::GetHooks().dialogScripts.push_back([=](ui::Dialog& d) {
        ui::test::SetText(d, 1005, text);
        ui::test::Click(d, ui::IDOK);
    });
}

// The returned code is whatever AddTableItem left in the record; a failed add is reported as a
// test failure but still returns.
uint32_t BesideCopyTest::AddStudent(CDatabase& db)
{
    CPerson student('C');
    student.m_sLastName = "Quill";
    student.m_sFirstName = "Zelda";
    student.m_cField33 = '0';
    EXPECT_EQ(db.AddTableItem(TABLE_PERSON, LOC_NONE, &student, 0, 0, nullptr), 1);
    return student.m_nCode;
}

uint32_t BesideCopyTest::AddLessons(CDatabase& db, uint32_t student, const std::string& description, int payments,
                                    double price)
{
    CPurchaseRecord purchase;
    purchase.m_nPerson = student;
    purchase.m_sDescription = description;
    if (price > 0.0) {
        purchase.m_cPricing = 'P';
        purchase.m_dPrice = price;
    }
    auto item = std::make_unique<CPurchaseItem>();
    item->m_sName = "Private lesson";
    item->m_cKind = 'p';
    // The count matches the three tokens added below.
    item->m_nCount = 3;
    for (int i = 0; i < 3; ++i) {
        auto token = std::make_unique<CScheduleToken>();
        token->m_cKind = 'p';
        token->m_cState = 'N';
        token->m_nField8 = 0;
        item->m_Tokens.push_back(std::move(token));
    }
    purchase.m_Items.push_back(std::move(item));
    for (int i = 0; i < payments; ++i) {
        auto payment = std::make_unique<CSchedulePayment>();
        payment->m_cKind = 'U';
        payment->m_dAmount = price > 0.0 ? price / payments : 50.0;
        purchase.m_Payments.push_back(std::move(payment));
    }
    EXPECT_EQ(db.AddTableItem(TABLE_PURCHASE, LOC_NONE, &purchase, 0, 0, nullptr), 1);
    return purchase.m_nCode;
}

void BesideCopyTest::SetUp()
{
    DialogTest::SetUp();
    // mkdtemp fills in the X's in place, so the array then holds the created folder's name.
    char pattern[] = "/tmp/dq_beside_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    for (const char* v : {"DORVALQUINTEX_COMPUTERNAME", "DORVALQUINTEX_ADDRESS", "DORVALQUINTEX_SERVER"})
        ::setenv(v, "127.0.0.1", 1);
    const std::string file = ChooseLanName(prefix_, ".dbs", {"127.0.0.1", "127.0.0.2"}, GetLanPort);
    ASSERT_FALSE(file.empty()) << "no free port";
    name_ = folder_ + "/" + file;
    // The scripted password "desk" matches the first of these entries.
    std::ofstream(name_ + ".rgs", std::ios::binary)
        << dqtest::UserEntry("front", "desk", 1, 9) << dqtest::UserEntry("office", "other", 2, 9);
    std::ofstream(folder_ + "/Dorvalquintex.usr") << "127.0.0.1\r\n127.0.0.2\r\n";
    // The other copy's process starts while this one fills and opens the database.
    const std::string otherFolder = folder_ + "/other";
    std::filesystem::create_directory(otherFolder);
    std::ofstream(otherFolder + "/Dorvalquintex.usr") << "127.0.0.1\r\n127.0.0.2\r\n";
    // Started before the fill so that its startup overlaps the fill and the first opening.
    other_ = std::make_unique<DriverProcess>("127.0.0.2", "127.0.0.1", otherFolder);
    // This copy works in its own folder, as the program in its program folder: the LAN link
    // reads the computer list there.
    oldFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    {
        // Filled with the network off and closed again, so the linked opening below sees the
        // finished fixture.
        CDatabase alone;
        alone.SetUi(&CDatabaseDialogs::Instance());
        alone.m_bNetworkDisabled = true;
        ScriptPassword("desk");
        ASSERT_TRUE(alone.OpenDatabase(name_, 0));
        MakeFixture(alone);
        alone.CloseDatabase();
    }
    // A fatal failure inside MakeFixture returns only from MakeFixture, so SetUp stops here
    // itself.
    if (HasFatalFailure()) return;

    db_ = std::make_unique<CDatabase>();
    auto window = std::make_unique<CMessageWindow>();
    ASSERT_TRUE(window->Create(nullptr, ui::DCRect{0, 0, 10, 10}));
    window->m_pDb = db_.get();
    db_->SetMessageWindow(window.get());
    window_ = std::move(window);
    db_->SetUi(&CDatabaseDialogs::Instance());
    ScriptPassword("desk");
    ASSERT_TRUE(db_->OpenDatabase(name_, 0));

    ASSERT_TRUE(other_->Started());
    // The other copy must answer with two words, the first "1", before any test runs.
    const Words opened = Run("opendb " + name_ + " other");
    ASSERT_EQ(opened.size(), 2u) << other_->Transcript();
    ASSERT_EQ(opened[0], "1");
}

void BesideCopyTest::TearDown()
{
    if (other_) {
        Run("closedb");
        other_->Stop();
        other_.reset();
    }
    if (db_) db_->CloseDatabase();
    // Cleared before the database is reset so that the window never calls a destroyed database.
    if (window_) static_cast<CMessageWindow*>(window_.get())->m_pDb = nullptr;
    db_.reset();
    if (window_) window_->DestroyWindow();
    window_.reset();
    for (const char* v : kEnvironment) ::unsetenv(v);
    DialogTest::TearDown();
    std::error_code ec;
    if (!oldFolder_.empty()) std::filesystem::current_path(oldFolder_, ec);
    std::filesystem::remove_all(folder_, ec);
}

BesideCopyTest::Words BesideCopyTest::Run(const std::string& command, int timeoutMs)
{
    other_->Send(command);
    // Answers are keyed by the command's first word.
    const std::string word = command.substr(0, command.find(' '));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        ui::Application::PumpMessages();
        // Asked from inside this copy's wait for another desk (a test's window served there): the
        // other desk's lines are taken in as the wait takes them, the rest waits with the program.
        if (host::DeskWait::Active()) db_->OnMessage();
        // Each pass waits up to 20 ms for the answer; when the deadline passes the answer is
        // TIMEOUT.
        if (other_->HasAnswerWithin(word, 20)) return other_->Answer(word, 0);
    }
    return {"TIMEOUT"};
}

BesideCopyTest::Words BesideCopyTest::Land(const std::string& command)
{
    // Taken before the command, so that any refresh that follows it changes the count.
    const uint32_t refreshes = db_->GetRefreshCount();
    const Words answer = Run(command);
    // The notices go out before the other copy answers and arrive here in their own time: then
    // they are read at once, or kept while a dialog holds the refresh.
    auto landed = [&] { return !db_->m_aRefreshFlags.empty() || db_->GetRefreshCount() != refreshes; };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!landed() && std::chrono::steady_clock::now() < until) {
        ui::Application::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(landed()) << "no notice of \"" << command << "\" arrived";
    return answer;
}

// Retries every 20 ms for up to 15 seconds and returns the last answer, which may still differ
// from the expected one.
BesideCopyTest::Words BesideCopyTest::RunUntil(const std::string& command, const Words& expected)
{
    Words answer = Run(command);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (answer != expected && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        answer = Run(command);
    }
    return answer;
}

bool BesideCopyTest::RefreshNow()
{
    return db_->LockAndRefreshDatabase("refresh database", 0, 0, 0, 1);
}
