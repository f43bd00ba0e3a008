// CEmail over the two hand-offs: fake `xdg-email` and sendmail programs record their arguments
// and input; classes, names, attachments and exit codes come out as the MAPI result texts.

#include "PrintTestSupport.h"

#include "platform/host/Mail.h"
#include "reports/Email.h"
#include "tests/reports/FakeMailPrograms.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Decodes standard base64 and skips any character outside the alphabet, so line breaks, '='
// padding and a leading "\n\n" are passed over. Each character adds 6 bits, and a byte is emitted
// once 8 are held. Four characters give 24 bits, which is three bytes. Two characters give 12
// bits, which is one byte with 4 bits left over. Bits shifted out of the top of acc are never
// read, because at most 13 bits matter and the emitted value is masked.
std::string DecodeBase64(const std::string& in)
{
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        size_t v = chars.find(c);
        if (v == std::string::npos) continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Splits on '\n' with no empty entry after a final newline. "a\n\nb\n" gives "a", "", "b", and an
// empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class Email : public PrintTest {
protected:
    // Installs the fake programs in the test folder. The mail program is set to the empty string,
    // which the cases below treat as the xdg-email path.
    void SetUp() override
    {
        PrintTest::SetUp();
        mail_.Install(folder_);
        bin_ = mail_.Bin();
        host::SetMailProgram("");
    }
    void TearDown() override
    {
        // Resets the mail program before the fakes are removed, so the next test starts on the
        // xdg-email path.
        host::SetMailProgram("");
        mail_.Remove();
        PrintTest::TearDown();
    }
    // Writes the code the fake programs are to end with into the folder's "exit" file.
    void ExitWith(int code) { dqtest::WriteBytes(folder_ + "/exit", std::to_string(code)); }
    // Each argument the fake got is one line of the "args" file.
    std::vector<std::string> Args() const { return SplitLines(dqtest::ReadBytes(folder_ + "/args")); }
    bool Ran() const { return mail_.Ran(); }

    // Construct, Load, and when it gave 0, Send and Unload, as callers do.
    int Mail(CEmail& mail)
    {
        // The return value is Load's result only. What Send did shows through GetLastResult and
        // the message box texts.
        const int loaded = mail.Load();
        if (loaded == 0) {
            mail.Send();
            mail.Unload();
        }
        return loaded;
    }

    CFakeMailPrograms mail_;
    std::string bin_;
};

const char* const kOk = "The email operation succeeded. If you clicked 'Send' the message was put in out box.";

TEST_F(Email, XdgEmailGetsClassSubjectBodyAndAttachments)
{
    // The attachment must exist, because a missing file is refused before any program runs.
    const std::string file = folder_ + "/week.rpt";
    dqtest::WriteBytes(file, "data");
    struct Case {
        int cls;
        std::vector<std::string> expected;
    };
    // Class 1 puts the addresses as plain arguments, class 2 puts each after "--cc", and class 3
    // puts each after "--bcc". The name "Ann" never reaches xdg-email. The single-byte subject
    // comes out as UTF-8 bytes.
    const Case cases[] = {
        {1, {"--utf8", "--subject", "Week caf\xC3\xA9", "--body", "Body", "--attach", file, "a@x.org", "b@x.org"}},
        {2, {"--utf8", "--subject", "Week caf\xC3\xA9", "--body", "Body", "--attach", file, "--cc", "a@x.org", "--cc", "b@x.org"}},
        {3, {"--utf8", "--subject", "Week caf\xC3\xA9", "--body", "Body", "--attach", file, "--bcc", "a@x.org", "--bcc", "b@x.org"}},
    };
    for (const Case& c : cases) {
        // One OK answer per case, for the one box each send shows.
        Hooks().messageBoxAnswers = {ui::IDOK};
        CEmail mail("Week caf\xE9", "Body", c.cls, {"Ann"}, {"a@x.org", "b@x.org"}, {file});
        EXPECT_EQ(Mail(mail), 0);
        EXPECT_EQ(Args(), c.expected) << c.cls;
    }
    // The texts are not cleared between cases, so all three success boxes add up here.
    EXPECT_EQ(Hooks().messageBoxTexts, (std::vector<std::string>(3, kOk)));
}

TEST_F(Email, ExitCodesAndAttachmentChecksBecomeMapiTexts)
{
    const std::string file = folder_ + "/a.txt";
    dqtest::WriteBytes(file, "x");
    struct Case {
        // Only the four sendmail cases set the program. Their const char* points into `sendmail`,
        // which outlives the table.
        const char* program;  // "" xdg-email, else the sendmail program
        int exitCode;
        std::vector<std::string> addresses;
        std::vector<std::string> attachments;
        int result;
        bool runs;
        const char* text;
    };
    const std::string missing = folder_ + "/missing.txt";
    const std::string sendmail = bin_ + "/fakesendmail";
    // Exit codes 2, 5, 3 and 1 become 11, 12, kMailNoClient and 2. Exit 1 adds the note about
    // attached files only when a file was attached, as the exit-4 case without one shows. A
    // missing attachment, or a folder given as one, fails as 11 before any program runs. With no
    // addresses, xdg-email still runs, but sendmail is refused with 25.
    const Case cases[] = {
        {"", 0, {"a@x.org"}, {}, 0, true, kOk},
        {"", 2, {"a@x.org"}, {file}, 11, true, "The specified attachment was not found. No message was sent. "},
        {"", 5, {"a@x.org"}, {file}, 12, true, "The specified attachment could not be opened. No message was sent. "},
        {"", 3, {"a@x.org"}, {file}, host::kMailNoClient, true,
         "No mail program is set up on this computer to take the message. No message was sent."},
        {"", 1, {"a@x.org"}, {file}, 2, true,
         "One or more unspecified errors occurred. Possibly attached files not found. No message was sent. "},
        {"", 4, {"a@x.org"}, {}, 2, true, "One or more unspecified errors occurred. No message was sent. "},
        {"", 0, {"a@x.org"}, {missing}, 11, false, "The specified attachment was not found. No message was sent. "},
        {"", 0, {"a@x.org"}, {folder_}, 11, false, "The specified attachment was not found. No message was sent. "},
        {"", 0, {}, {}, 0, true, kOk},
        {sendmail.c_str(), 0, {"a@x.org"}, {file}, 0, true, kOk},
        {sendmail.c_str(), 75, {"a@x.org"}, {}, 2, true, "One or more unspecified errors occurred. No message was sent. "},
        {sendmail.c_str(), 0, {}, {}, 25, false, "One or more recipients were invalid or did not resolve to any address. "},
        {sendmail.c_str(), 0, {"a@x.org"}, {missing}, 11, false, "The specified attachment was not found. No message was sent. "},
    };
    for (const Case& c : cases) {
        // Without this, the args file from an earlier case could be taken for this one.
        std::filesystem::remove(folder_ + "/args");
        ExitWith(c.exitCode);
        host::SetMailProgram(c.program);
        // Cleared per case, so each case is checked against exactly one box.
        Hooks().messageBoxTexts.clear();
        Hooks().messageBoxAnswers = {ui::IDOK};
        // Written already: the sendmail program takes it at once.
        CEmail mail("S", "B", 1, {}, c.addresses, c.attachments);
        EXPECT_EQ(Mail(mail), 0);
        EXPECT_EQ(mail.GetLastResult(), c.result) << c.program << " " << c.exitCode;
        EXPECT_EQ(Ran(), c.runs) << c.program << " " << c.exitCode;
        EXPECT_EQ(Hooks().messageBoxTexts, (std::vector<std::string>{c.text})) << c.result;
    }
}

TEST_F(Email, UnreadableAttachmentIsNotHandedOver)
{
    // The root user can read a mode-0 file, so the check would pass the file on.
    if (geteuid() == 0) GTEST_SKIP() << "the super-user reads every file";
    const std::string file = folder_ + "/locked.txt";
    dqtest::WriteBytes(file, "x");
    // Mode 0 leaves no read permission, and the file is refused with 12 before the program runs.
    chmod(file.c_str(), 0);
    Hooks().messageBoxAnswers = {ui::IDOK};
    CEmail mail("S", "", 1, {}, {"a@x.org"}, {file});
    Mail(mail);
    EXPECT_EQ(mail.GetLastResult(), 12);
    EXPECT_FALSE(Ran());
}

TEST_F(Email, SendmailGetsAMimeMessageWhoseAttachmentDecodesToTheFile)
{
    host::SetMailProgram(bin_ + "/fakesendmail");
    // The file on disk has a UTF-8 name, while CEmail is given the same name in single-byte form
    // below. The attachment is only found if that name is converted.
    const std::string file = folder_ + "/Week r\xC3\xA9port.rpt";
    std::string bytes;
    // Because 7 is odd, i*7 mod 256 takes all 256 byte values over the first 256 steps, including
    // zero and newline. The 700 bytes therefore test every byte through the encoding.
    for (int i = 0; i < 700; ++i) bytes += static_cast<char>(i * 7 & 0xFF);
    dqtest::WriteBytes(file, bytes);
    Hooks().messageBoxAnswers = {ui::IDOK};
    // The subject carries a CR LF and a Bcc header. The check below expects no line that starts
    // with "Bcc:".
    CEmail mail("Caf\xE9 week\r\nBcc: evil@x.org", "Ligne \xE9t\xE9\n", 1, {"Ren\xE9 Roe"},
                {"rene@x.org", "plain@x.org"}, {folder_ + "/Week r\xE9port.rpt"});
    EXPECT_EQ(Mail(mail), 0);
    // sendmail takes its recipients from the message headers ("-t"), and a lone dot does not end
    // the input ("-oi").
    EXPECT_EQ(Args(), (std::vector<std::string>{"-t", "-oi"}));
    const std::string input = dqtest::ReadBytes(folder_ + "/input");
    const std::vector<std::string> lines = SplitLines(input);
    // Names that are not plain ASCII are encoded words; a missing name is the address itself.
    EXPECT_THAT(input, ::testing::HasSubstr("To: =?UTF-8?B?UmVuw6kgUm9l?= <rene@x.org>,\n \"plain@x.org\" <plain@x.org>\n"));
    // The subject keeps to one header line.
    EXPECT_THAT(input, ::testing::HasSubstr("Subject: =?UTF-8?B?" ));
    EXPECT_THAT(input, ::testing::Not(::testing::HasSubstr("\nBcc:")));
    EXPECT_THAT(input, ::testing::HasSubstr("MIME-Version: 1.0\n"));
    // The body part, then the attachment part.
    size_t att = input.find("Content-Disposition: attachment;");
    ASSERT_NE(att, std::string::npos);
    // The attachment's base64 runs from the blank line after its headers to the next "\n--"
    // boundary line. The leading "\n\n" is skipped by the decoder.
    size_t start = input.find("\n\n", att);
    size_t end = input.find("\n--", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(DecodeBase64(input.substr(start, end - start)), bytes);
    size_t body = input.find("charset=UTF-8\nContent-Transfer-Encoding: base64\n\n");
    ASSERT_NE(body, std::string::npos);
    size_t bodyEnd = input.find("\n--", body);
    // 49 is the length of the searched text: 13 for "charset=UTF-8", 1 for a newline, 33 for the
    // transfer-encoding line and 2 for the blank line. The body therefore starts right after it.
    EXPECT_EQ(DecodeBase64(input.substr(body + 49, bodyEnd - body - 49)), "Ligne \xC3\xA9t\xC3\xA9\n");
    // 998 is the longest line the mail standard allows, not counting the line end.
    for (const std::string& l : lines) EXPECT_LE(l.size(), 998u);
}

TEST_F(Email, NoMailProgramIsTold)
{
    // Two failures each show one box.
    Hooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    // A program path that does not exist makes Load return 2, so Send never runs.
    host::SetMailProgram(folder_ + "/no-such-program");
    CEmail mail("S", "T", 1, {}, {"a@x.org"}, {});
    EXPECT_EQ(Mail(mail), 2);
    host::SetMailProgram("");
    // With PATH on a folder that has no xdg-email, the default path fails the same way.
    setenv("PATH", (folder_ + "/empty").c_str(), 1);
    CEmail other("S", "T", 1, {}, {"a@x.org"}, {});
    EXPECT_EQ(Mail(other), 2);
    EXPECT_EQ(Hooks().messageBoxTexts,
              (std::vector<std::string>{"The mail program " + folder_ + "/no-such-program was not found. No message was sent.",
                                        "No mail client was found (xdg-email). No message was sent."}));
    EXPECT_FALSE(Ran());
}

// The sendmail interface sends at once: a mail still to write goes through the desk's editor.
class EmailDraft : public Email {
protected:
    void SetUp() override
    {
        Email::SetUp();
        // Saves the user's VISUAL and EDITOR and unsets them, so only the cases below name an
        // editor. TearDown puts them back or unsets them.
        for (const char* name : {"VISUAL", "EDITOR"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        editor_ = bin_ + "/fakeeditor";
        // The fake editor copies the draft it got to "draft". It then overwrites the draft with
        // "edited" when that file exists. It exits with the code in "editexit", or 0 when there is
        // none.
        dqtest::WriteBytes(editor_, "#!/bin/sh\n"
                                    "cp \"$1\" \"" + folder_ + "/draft\"\n"
                                    "[ -f \"" + folder_ + "/edited\" ] && cp \"" + folder_ + "/edited\" \"$1\"\n"
                                    "code=0; [ -f \"" + folder_ + "/editexit\" ] && code=$(cat \"" + folder_ + "/editexit\")\n"
                                    "exit $code\n");
        // The editor is run as a program, so it must be executable.
        chmod(editor_.c_str(), 0755);
        // Drafts go through an editor only on the sendmail path.
        host::SetMailProgram(bin_ + "/fakesendmail");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        Email::TearDown();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string editor_;
};

TEST_F(EmailDraft, EditorWritesTheMailBeforeItIsSent)
{
    struct stCase {
        const char* name;
        const char* variable;     // where the editor is named
        const char* edited;       // what the user leaves in the draft (nullptr: unchanged)
        int editorExit;
        int result;
        bool sent;
    };
    // An editor exit of 1 gives result 1 and no send. A draft left as it came, with no body, also
    // gives result 1. In both cases the user is told with the canceled-dialog text.
    const stCase cases[] = {
        {"written and saved", "VISUAL", "Subject: Spring party\n\nDear all,\nsee you.\n", 0, 0, true},
        {"from EDITOR", "EDITOR", "Subject: Spring party\n\nDear all,\nsee you.\n", 0, 0, true},
        {"editor quit with an error", "VISUAL", "Subject: Spring party\n\nDear all,\nsee you.\n", 1, 1, false},
        {"left without a body", "VISUAL", nullptr, 0, 1, false},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes every file a case reads or writes, so no earlier case's edit or exit code
        // carries over.
        for (const char* file : {"/args", "/input", "/draft", "/edited", "/editexit"})
            std::filesystem::remove(folder_ + file);
        if (c.edited) dqtest::WriteBytes(folder_ + "/edited", c.edited);
        dqtest::WriteBytes(folder_ + "/editexit", std::to_string(c.editorExit));
        // The EDITOR value ends in a space, so the editor is still found when the variable is not
        // a bare path.
        setenv(c.variable, (std::string(c.variable) == "EDITOR" ? editor_ + " " : editor_).c_str(), 1);
        Hooks().messageBoxTexts.clear();
        Hooks().messageBoxAnswers = {ui::IDOK};
        // Class 2 puts Ann Lee on the Cc line. The empty subject and body give the draft "Subject:
        // \n\n".
        CEmail mail("", "", 2, {"Ann Lee"}, {"ann@x.org"}, {});
        EXPECT_EQ(Mail(mail), 0);
        unsetenv(c.variable);
        EXPECT_EQ(mail.GetLastResult(), c.result);
        // The editor got the empty draft.
        EXPECT_EQ(dqtest::ReadBytes(folder_ + "/draft"), "Subject: \n\n");
        EXPECT_EQ(Ran(), c.sent);
        ASSERT_EQ(Hooks().messageBoxTexts.size(), 1u);
        EXPECT_EQ(Hooks().messageBoxTexts[0], c.sent ? kOk : "The user canceled one of the dialog boxes. No message was sent. ");
        if (!c.sent) continue;
        const std::string input = dqtest::ReadBytes(folder_ + "/input");
        EXPECT_THAT(input, ::testing::HasSubstr("Cc: \"Ann Lee\" <ann@x.org>\n"));
        EXPECT_THAT(input, ::testing::HasSubstr("Subject: Spring party\n"));
        // The body is taken from the blank line after the base64 part's headers to the end of the
        // input.
        const size_t body = input.find("\n\n", input.find("Content-Transfer-Encoding: base64"));
        ASSERT_NE(body, std::string::npos);
        EXPECT_EQ(DecodeBase64(input.substr(body)), "Dear all,\nsee you.\n");
    }
}

// A draft that comes back with a letter the program's text cannot hold is not sent with '?' in
// its place: nothing is sent, the user is told the letter, and the draft is kept where it says.
// A draft saved as Windows-1252 reads as such.
TEST_F(EmailDraft, ADraftWithALetterTheProgramCannotHoldIsKeptNotSent)
{
    const struct {
        const char* edited;
        const char* told;  // before " Your text is kept in "; nullptr: sent
        const char* body;
    } cases[] = {
        {"Subject: Hi\n\nDear \xC5\x81ukasz,\n", "The message holds the letter U+0141, which the program cannot send.",
         nullptr},
        {"Subject: Hi\n\nAbc\x01\n", "The message holds characters that cannot be read.", nullptr},
        {"Subject: Hi\n\nDear \xD8rsted,\n", nullptr, "Dear \xC3\x98rsted,\n"},
    };
    // VISUAL is set once for all three cases and unset after the loop.
    setenv("VISUAL", editor_.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        for (const char* file : {"/args", "/input", "/draft"}) std::filesystem::remove(folder_ + file);
        dqtest::WriteBytes(folder_ + "/edited", c.edited);
        dqtest::WriteBytes(folder_ + "/editexit", "0");
        Hooks().messageBoxTexts.clear();
        Hooks().messageBoxAnswers = {ui::IDOK};
        CEmail mail("", "", 1, {"Ann Lee"}, {"ann@x.org"}, {});
        EXPECT_EQ(Mail(mail), 0);
        // Only the sent case runs the fake sendmail.
        EXPECT_EQ(Ran(), c.told == nullptr);
        ASSERT_EQ(Hooks().messageBoxTexts.size(), 1u);
        const std::string told = Hooks().messageBoxTexts[0];
        if (c.told == nullptr) {
            EXPECT_EQ(told, kOk);
            const std::string input = dqtest::ReadBytes(folder_ + "/input");
            const size_t body = input.find("\n\n", input.find("Content-Transfer-Encoding: base64"));
            ASSERT_NE(body, std::string::npos);
            EXPECT_EQ(DecodeBase64(input.substr(body)), c.body);
            continue;
        }
        // For a refused draft, the box text is the reason, then the path of the kept copy, then
        // the tail. The path is cut out between lead and tail.
        EXPECT_EQ(mail.GetLastResult(), host::kMailUnreadableDraft);
        const std::string lead = std::string(c.told) + " Your text is kept in ";
        const std::string tail = ". No message was sent.";
        ASSERT_EQ(told.substr(0, lead.size()), lead);
        ASSERT_GT(told.size(), lead.size() + tail.size());
        EXPECT_EQ(told.substr(told.size() - tail.size()), tail);
        const std::string kept = told.substr(lead.size(), told.size() - lead.size() - tail.size());
        // The kept copy holds the edited bytes exactly as the editor left them. It is removed so
        // it cannot outlive the test.
        EXPECT_EQ(dqtest::ReadBytes(kept), c.edited);
        std::filesystem::remove(kept);
    }
    unsetenv("VISUAL");
}

TEST_F(EmailDraft, WithoutAnEditorTheMailClientWritesIt)
{
    // No editor named: the desk's mail client opens the message.
    Hooks().messageBoxAnswers = {ui::IDOK, ui::IDOK};
    CEmail mail("", "", 1, {"Ann Lee"}, {"ann@x.org"}, {});
    EXPECT_EQ(Mail(mail), 0);
    // With no editor named, the sendmail program is passed over. The empty subject and body add no
    // arguments for xdg-email.
    EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "ann@x.org"}));
    EXPECT_EQ(mail.GetLastResult(), 0);
    // Nor a mail client: the user is told, nothing is sent.
    std::filesystem::remove(folder_ + "/args");
    std::filesystem::remove(bin_ + "/xdg-email");
    // bin_ now holds no xdg-email, so neither an editor nor a mail client can be found.
    setenv("PATH", bin_.c_str(), 1);
    CEmail again("", "", 1, {"Ann Lee"}, {"ann@x.org"}, {});
    // Load still succeeds, so 0 comes back. The failure shows only in the box text.
    EXPECT_EQ(Mail(again), 0);
    EXPECT_FALSE(Ran());
    EXPECT_EQ(Hooks().messageBoxTexts.back(),
              "There is no editor to write the message in (set VISUAL or EDITOR) and no mail client. No message was "
              "sent.");
}

}  // namespace
