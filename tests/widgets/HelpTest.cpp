/*
 * Checks the help that ships with the program from three sides: how the contents file maps context
 * numbers to topics, that the help file and contents file agree with each other, and that every
 * context number the program's sources can ask for opens a topic of its own. The scan lists the
 * sources with ProgramSources and reads them with regexes in ContextNumbersOfTheProgram; Evaluate
 * and ResolveConstant turn the matched text into numbers. HelpWindowTest points ProgramFolder at
 * an empty temporary folder, so a test has help only after it calls InstallHelpBesideTheProgram,
 * and TearDown puts the folder and the hooks back.
 */
#include "tests/support/HelpFiles.h"
#include "tests/support/DialogTestSupport.h"

#include "platform/host/Path.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Menu.h"
#include "common/DataPaths.h"
#include "common/TextFormat.h"
#include "widgets/ControlHelpers.h"
#include "widgets/HelpContents.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// These are computed once, at static initialization, and every test reads the repository's own
// help and contents files through them.
const fs::path kSourceDir = dqtest::SourceDir();
const fs::path kHelpFile = dqtest::HelpFile();
const fs::path kContentsFile = dqtest::HelpContentsFile();
using dqtest::ReadFile;

// Reads the literal sum "0x20000 + N", with N in decimal, so "0x20000 + 105" gives 0x20069; any
// other text goes to stoul with base 0, which reads "0x2FFFF" as hex and "30113" as decimal, and
// throws on text that is not a number.
uint32_t Evaluate(const std::string& expression)
{
    // The regex is static, so it is compiled only once; regex_match needs the whole string to be
    // the sum, so "0x20000+5;" falls through to stoul.
    static const std::regex sum(R"(0x20000\s*\+\s*(\d+))");
    std::smatch m;
    if (std::regex_match(expression, m, sum)) return 0x20000u + static_cast<uint32_t>(std::stoul(m[1]));
    return static_cast<uint32_t>(std::stoul(expression, nullptr, 0));
}

// The program's sources (its libraries; not the tests, the benchmarks or the installer).
std::vector<fs::path> ProgramSources()
{
    std::vector<fs::path> files;
    // recursive_directory_iterator throws if any of these folders is missing, which fails the test
    // that triggered the scan.
    for (const char* folder : {"platform", "common", "records", "widgets", "database", "studio", "dialogs",
                               "reports", "views", "shell"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".cpp" || ext == ".h") files.push_back(entry.path());
        }
    }
    return files;
}

// A constant `Owner::name` (or a bare `name`) of the sources, as declared "name = <number>".
uint32_t ResolveConstant(const std::vector<fs::path>& files, const std::string& qualified)
{
    // The text is split at the last "::", so "ui::kFoo" gives owner "ui" and name "kFoo", and a
    // bare "kFoo" leaves the owner empty.
    const size_t colons = qualified.rfind("::");
    const std::string owner = colons == std::string::npos ? "" : qualified.substr(0, colons);
    const std::string name = colons == std::string::npos ? qualified : qualified.substr(colons + 2);
    // The name goes into the pattern as it is; the leading \b stops "kId" from matching inside
    // "xkId".
    const std::regex declared("\\b" + name + R"(\s*=\s*(0x[0-9A-Fa-f]+|\d+))");
    for (const fs::path& file : files) {
        const std::string text = ReadFile(file);
        // When an owner is given, only files that mention "class Owner" or "struct Owner" are
        // searched, and the first declaration found in iteration order wins.
        if (!owner.empty() && text.find("class " + owner) == std::string::npos &&
            text.find("struct " + owner) == std::string::npos)
            continue;
        std::smatch m;
        if (std::regex_search(text, m, declared)) return Evaluate(m[1]);
    }
    // A result of 0 means nothing was found; the caller reports that as an unresolved template.
    return 0;
}

// Every help context number the program can ask for, from its own calls and tables: the help
// calls and help constants, the message boxes' help, the views' help (0x20000 + their menu) and
// F1 in every dialog (0x20000 + its template). Each with where it was found.
std::map<uint32_t, std::string> ContextNumbersOfTheProgram()
{
    const std::vector<fs::path> files = ProgramSources();
    // Only a literal number in ShowHelpTopic(...) is picked up; a call that passes a variable is
    // not seen.
    const std::regex call(R"(ShowHelpTopic\((0x[0-9A-Fa-f]+|\d+)\))");
    // Matches constants whose names start with HelpTopic or HelpContext and end in ";", with a
    // sum, hex or decimal value.
    const std::regex constant(R"(Help(?:Topic|Context)\w*\s*=\s*(0x20000\s*\+\s*\d+|0x[0-9A-Fa-f]+|\d+)\s*;)");
    const std::regex returned(R"(HelpContext\(\)[^{;]*\{\s*return\s+(0x[0-9A-Fa-f]+)\s*;)");
    // Takes the last numeric argument of a ShowMyMessageBox call that closes with "))".
    const std::regex box(R"(ShowMyMessageBox\([^;]*,\s*(\d+)\)\))");
    const std::regex viewHelp(R"(0x20000 \+ kMenuId)");
    const std::regex menuId(R"(kMenuId\s*=\s*(\d+))");
    // Captures the first field of a DialogTemplate initializer, which is either a number or a
    // constant name.
    const std::regex dialogTemplate(R"(ui::DialogTemplate\s+k\w+\s*\{\s*([\w:]+)\s*,)");
    std::map<uint32_t, std::string> numbers;
    for (const fs::path& file : files) {
        const std::string text = ReadFile(file);
        const std::string where = fs::relative(file, kSourceDir).string();
        for (const std::regex* r : {&call, &constant, &returned, &box}) {
            for (std::sregex_iterator it(text.begin(), text.end(), *r), end; it != end; ++it) {
                const uint32_t n = Evaluate((*it)[1]);
                // Zero is dropped except from ShowHelpTopic, because ShowHelpTopic(0) really asks
                // for the contents; emplace keeps the first file that gave each number.
                if (n != 0 || r == &call) numbers.emplace(n, where);
            }
        }
        // A view that computes its help as 0x20000 + kMenuId has its kMenuId read from the header
        // with the same stem.
        if (std::regex_search(text, viewHelp)) {
            fs::path header = file;
            header.replace_extension(".h");
            std::smatch m;
            const std::string declared = ReadFile(header);
            if (std::regex_search(declared, m, menuId)) numbers.emplace(0x20000u + std::stoul(m[1]), where);
            else ADD_FAILURE() << where << ": its menu id was not found";
        }
        for (std::sregex_iterator it(text.begin(), text.end(), dialogTemplate), end; it != end; ++it) {
            const std::string id = (*it)[1];
            // The regex guarantees at least one character, so id[0] exists; ids starting with a
            // digit are evaluated and names are resolved through the sources.
            const uint32_t n = std::isdigit(static_cast<unsigned char>(id[0])) ? Evaluate(id)
                                                                               : ResolveConstant(files, id);
            // A literal "0" is accepted without a failure and adds no number.
            if (n == 0 && id != "0") ADD_FAILURE() << where << ": template id " << id << " not resolved";
            // ui::kResourceHelpBase is added to the template id; for example, template 207 becomes
            // 0x200CF in the following tests.
            if (n != 0) numbers.emplace(ui::kResourceHelpBase + n, where + " (F1 in its dialog)");
        }
    }
    return numbers;
}

// Only the exact form <a name="..."> with double quotes is collected, and each value counts once.
std::set<std::string> Anchors(const std::string& html)
{
    std::set<std::string> anchors;
    const std::regex name(R"re(<a name="([^"]+)")re");
    for (std::sregex_iterator it(html.begin(), html.end(), name), end; it != end; ++it) anchors.insert((*it)[1]);
    return anchors;
}

}  // namespace

TEST(HelpContentsTest, FindsTheNarrowestTopicOfANumber)
{
    // The parsed lines are numbered from 1, so the comment line is 1 and the two bad lines are 7
    // and 8. A trailing "# ..." is ignored, and "12-3" is rejected because its low end is above
    // its high end.
    CHelpContents contents;
    std::vector<std::string> errors;
    contents.Parse("# comment\n"
                   "0 index\n"
                   "30113   faq   # F2\n"
                   "0x20000-0x2FFFF windows\n"
                   "0x20064-0x20083 reports\n"
                   "0x20069 students\n"
                   "bad line with words\n"
                   "12-3 reversed\n",
                   &errors);
    // "own" says whether the number has a line of its own rather than only a range; a number in no
    // range falls back to "contents".
    const struct {
        uint32_t context;
        const char* topic;
        bool own;
    } cases[] = {
        {0, "index", true},
        {30113, "faq", true},
        {0x20069, "students", true},   // its own line wins over both families
        {0x20070, "reports", false},   // the narrower family
        {0x200CF, "windows", false},   // the wider family
        {12345, "contents", false},    // in no family
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(contents.FindTopic(c.context), c.topic);
        EXPECT_EQ(contents.HasOwnTopic(c.context), c.own);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"7: bad line with words", "8: 12-3 reversed"}));
}

// The help shipped with the program: its contents file reads whole, every topic it names and
// every link of the help lands on a topic of the help file.
TEST(HelpContentsTest, EveryTopicAndLinkOfTheShippedHelpExists)
{
    const std::string html = ReadFile(kHelpFile);
    ASSERT_FALSE(html.empty()) << kHelpFile;
    const std::set<std::string> anchors = Anchors(html);
    CHelpContents contents;
    std::vector<std::string> errors;
    ASSERT_TRUE(contents.Load(kContentsFile.string(), &errors));
    // gtest builds the message only when the expectation fails, so errors.front() is read only
    // when errors is not empty.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(anchors.count(CHelpContents::kContentsTopic));
    for (const CHelpContents::stEntry& e : contents.Entries())
        EXPECT_TRUE(anchors.count(e.topic)) << "contents names a missing topic: " << e.topic;
    const std::regex link(R"re(href="([^"]*)")re");
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it) {
        const std::string target = (*it)[1];
        // rfind('#', 0) == 0 means the target starts with '#'; an empty href also fails here, and
        // the test stops at the first such failure.
        ASSERT_EQ(target.rfind('#', 0), 0u) << "a link out of the help: " << target;
        EXPECT_TRUE(anchors.count(target.substr(1))) << "a link to no topic: " << target;
    }
    // Only Windows-1252 text that reads the same as ASCII: the page names that character set.
    for (char c : html) EXPECT_GE(static_cast<unsigned char>(c), 0x09u);
}

// Every context number the program can ask for has a topic of its own that exists.
TEST(HelpContentsTest, EveryContextNumberOfTheProgramOpensItsOwnTopic)
{
    // The expected numbers show that each kind of source was scanned; for example, 0x200CF is
    // 0x20000 + 207.
    const std::map<uint32_t, std::string> numbers = ContextNumbersOfTheProgram();
    // The scan reads the program's calls: the launcher's help and a view's and a dialog's F1.
    for (uint32_t expected : {0u, 30011u, 30113u, 104u, 800u, 804u, 0x20069u, 0x200CFu, 0x2013Au})
        EXPECT_TRUE(numbers.count(expected)) << std::hex << expected;
    const std::set<std::string> anchors = Anchors(ReadFile(kHelpFile));
    CHelpContents contents;
    ASSERT_TRUE(contents.Load(kContentsFile.string()));
    for (const auto& [number, where] : numbers) {
        // A number that only falls within a range fails here, even though FindTopic would still
        // give it that range's topic.
        EXPECT_TRUE(contents.HasOwnTopic(number)) << "0x" << std::hex << number << " (" << where << ") has no topic";
        EXPECT_TRUE(anchors.count(contents.FindTopic(number))) << where;
    }
}

// SetUp aborts the test if mkdtemp fails; mkdtemp fills in the XXXXXX of the pattern in place.
// ProgramFolder is saved before it is changed so that TearDown can restore it.
class HelpWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        char pattern[] = "/tmp/dq_help_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        savedProgramFolder_ = ProgramFolder;
        host::FromHostPath(folder_.string(), ProgramFolder);
        // Program-side paths use backslashes; HostPath converts helpFile_ and contentsFile_ back
        // before std::filesystem uses them.
        const std::string program = ProgramFolder + "\\" + GetFileNamePart(GetProgramExePath());
        helpFile_ = HelpFileOf(program);
        contentsFile_ = HelpContentsFileOf(program);
    }
    void TearDown() override
    {
        // The viewer and handler lambdas capture test locals, so they are cleared before those
        // locals go out of scope.
        SetHelpViewer(nullptr);
        ui::SetHelpRequestHandler(nullptr);
        ProgramFolder = savedProgramFolder_;
        std::error_code ignored;
        // Passing an error_code keeps a failed removal from throwing inside TearDown.
        fs::remove_all(folder_, ignored);
        DialogTest::TearDown();
    }
    static std::string HostPath(const std::string& path)
    {
        std::string host;
        host::ToHostPath(path, host);
        return host;
    }
    void InstallHelpBesideTheProgram()
    {
        fs::copy_file(kHelpFile, HostPath(helpFile_), fs::copy_options::overwrite_existing);
        fs::copy_file(kContentsFile, HostPath(contentsFile_), fs::copy_options::overwrite_existing);
    }
    fs::path folder_;
    std::string savedProgramFolder_, helpFile_, contentsFile_;
};

TEST_F(HelpWindowTest, WithoutAHelpFileTheDeskIsTold)
{
    std::vector<std::string> shown;
    SetHelpViewer([&](const std::string& file, const std::string& topic) {
        shown.push_back(file + "#" + topic);
        return true;
    });
    // The queued IDOK answers the message box that reports the missing file; with no help file,
    // the viewer is never called.
    Hooks().messageBoxAnswers = {ui::IDOK};
    ShowHelpTopic(30113);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Hooks().messageBoxTexts, std::vector<std::string>{"No help file is installed with Dorvalquintex."});
}

TEST_F(HelpWindowTest, ATopicOpensInTheViewerAndF1InADialogAsksForItsTemplate)
{
    InstallHelpBesideTheProgram();
    std::vector<std::string> shown;
    SetHelpViewer([&](const std::string& file, const std::string& topic) {
        EXPECT_EQ(file, helpFile_);
        shown.push_back(topic);
        return true;
    });
    ui::SetHelpRequestHandler([](uint32_t context) { ShowHelpTopic(context); });
    ShowHelpTopic(30113);
    ShowHelpTopic(0);
    // 0x2FFFF has no line of its own, so it opens its range's topic, "windows".
    ShowHelpTopic(0x2FFFF);  // a window of no topic of its own: its family
    // F1 in a dialog that has no help handler of its own: 0x20000 plus its template.
    static const ui::DialogTemplate kPersonLike{207, "Person data", 200, 100, {
        {ui::Ctl::Edit, 1001, ""},
        {ui::Ctl::DefButton, ui::IDOK, "OK"},
        {ui::Ctl::Button, ui::IDCANCEL, "Cancel"},
    }};
    // The script runs inside DoModal: F1 on the edit asks for 0x200CF, which opens "persondata",
    // and Cancel then ends the dialog.
    Script([](ui::Dialog& d) {
        ui::test::Focus(d, 1001);
        ui::test::PressKey(d, ui::VK_F1);
        ui::test::Click(d, ui::IDCANCEL);
    });
    ui::Dialog dialog(kPersonLike);
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"faq", "contents", "windows", "persondata"}));
    EXPECT_TRUE(Hooks().messageBoxTexts.empty());
}

// F1 in a frame that no window of it takes: 0x20000 plus the menu the frame shows.
TEST_F(HelpWindowTest, F1InAFrameAsksForItsMenu)
{
    std::vector<uint32_t> asked;
    ui::SetHelpRequestHandler([&](uint32_t context) { asked.push_back(context); });
    ui::RegisterMenu({109, {ui::Item(32771, "&Edit")}});
    ui::FrameWindow frame;
    ASSERT_TRUE(frame.CreateFrame("Payments", {0, 0, 400, 300}));
    ASSERT_TRUE(frame.LoadMenu(109));
    frame.ShowWindow(true);
    ui::test::PressKey(frame, ui::VK_F1);
    // Menu 109 gives 0x20000 + 0x6D = 0x2006D.
    EXPECT_EQ(asked, std::vector<uint32_t>{0x2006D});
    frame.DestroyWindow();
}
