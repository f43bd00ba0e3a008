/*
 * Sends a message in one of two ways. If no mail program has been set, it hands the message to the
 * desk's mail client as command-line arguments. If one has been set, it builds a MIME message and
 * pipes it to that program. SendMail first turns every attachment into an absolute host path and
 * stops with the code of the first one that cannot be read. Before a MIME send, a message lacking
 * a subject or body is written in the user's editor as a plain draft file and read back. Text
 * arrives as Windows-1252 and goes out as UTF-8: base64 lines in the body and encoded words in the
 * headers.
 */
#include "platform/host/Mail.h"

#include "platform/host/Path.h"
#include "platform/host/Process.h"
#include "platform/host/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// An empty value means no program is set, so SendMail hands the message to the mail client.
std::string g_mailProgram;

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& in)
{
    std::string out;
    // Four characters for each started group of three bytes; for example, 5 bytes give 8
    // characters.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (static_cast<uint8_t>(in[i]) << 16) | (static_cast<uint8_t>(in[i + 1]) << 8) |
                     static_cast<uint8_t>(in[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // The tail is padded; for example, the single byte 'M' (0x4D) gives indexes 19 and 16, that is
    // "TQ", followed by "==".
    if (i < in.size()) {
        uint32_t v = static_cast<uint8_t>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Header fields never carry line breaks from the data (no header injection).
std::string OneLine(const std::string& text)
{
    std::string out;
    // Each CR or LF becomes a space, so the length of the text is kept.
    for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

bool IsPlainAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > 126 || static_cast<unsigned char>(c) < 32) return false;
    return true;
}

std::string Mailbox(const std::string& name, const std::string& address)
{
    std::string addr = OneLine(address);
    std::string shown = OneLine(name.empty() ? address : name);
    // Plain text is quoted with '"' and '\' escaped: He said "hi" becomes "He said \"hi\"" <addr>.
    // Any other text becomes an encoded word, left unquoted.
    if (IsPlainAscii(shown)) {
        std::string quoted;
        for (char c : shown) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return "\"" + quoted + "\" <" + addr + ">";
    }
    return EncodeHeaderText(shown) + " <" + addr + ">";
}

// The attachment as a host path, and whether it can be read: 0, or the MAPI failure.
int CheckAttachment(const std::string& path, std::string& hostPath)
{
    // A missing host path, or anything that is not a regular file, counts as not found; a file
    // that exists but cannot be opened counts as an open failure.
    if (!ToHostPath(path, hostPath)) return kMailAttachmentNotFound;
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kMailAttachmentNotFound;
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kMailAttachmentOpenFailure;
    // The file is opened only to test that it can be read.
    close(fd);
    return kMailSuccess;
}

bool ReadWhole(const std::string& hostPath, std::string& out)
{
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string AbsoluteHostPath(const std::string& hostPath)
{
    // A relative path is joined to the working folder; if getcwd fails, it comes back unchanged.
    if (!hostPath.empty() && hostPath[0] == '/') return hostPath;
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return hostPath;
    return std::string(buf) + "/" + hostPath;
}

// The desk's mail client composes the message (as the MAPI compose dialog does).
int HandToMailClient(const MailMessage& m, const std::vector<std::string>& hostPaths)
{
    std::vector<std::string> args{"--utf8"};
    if (!m.subject.empty()) args.insert(args.end(), {"--subject", OneLine(m.subject)});
    if (!m.body.empty()) args.insert(args.end(), {"--body", m.body});
    for (const std::string& hp : hostPaths) {
        std::string programPath;
        // Attachments are passed to the client as program paths again; a path that cannot be
        // turned back gives not found.
        if (!FromHostPath(hp, programPath)) return kMailAttachmentNotFound;
        args.insert(args.end(), {"--attach", programPath});
    }
    // mailto addresses carry no display names: the client shows the addresses.
    for (const std::string& a : m.addresses) {
        // Class 2 puts --cc before each address and class 3 puts --bcc; any other class adds no
        // flag.
        if (m.recipientClass == 2) args.push_back("--cc");
        if (m.recipientClass == 3) args.push_back("--bcc");
        args.push_back(OneLine(a));
    }
    ProcessResult r = StartProcess(kDefaultMailProgram, args, true);
    if (!r.started) return kMailFailure;
    // The client's exit code is mapped to a mail result; any code not listed counts as plain
    // failure.
    switch (r.exitCode) {
    case 0: return kMailSuccess;
    case 2: return kMailAttachmentNotFound;
    case 3: return kMailNoClient;  // a required tool (the mail program) could not be found
    case 5: return kMailAttachmentOpenFailure;
    default: return kMailFailure;
    }
}

bool HasText(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") != std::string::npos;
}

// Opens the draft of `m` in `editor` (a command, split at blanks) and reads it back into `m`.
// kMailUserAbort when the editor fails or leaves no body; kMailUnreadableDraft, the draft kept,
// when it comes back with what the message cannot hold.
int EditMailDraft(const std::string& editor, MailMessage& m, MailDraftRefusal* refusal)
{
    std::vector<std::string> command;
    // The command is split at single spaces, with runs of spaces giving no empty words and no
    // quoting: "prog  -w" becomes {"prog", "-w"}.
    for (size_t at = 0; at < editor.size();) {
        const size_t end = std::min(editor.find(' ', at), editor.size());
        if (end > at) command.push_back(editor.substr(at, end - at));
        at = end + 1;
    }
    if (command.empty()) return kMailUserAbort;
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/dq-mail-XXXXXX.txt";
    // The six X's are replaced and the ".txt" suffix (4 characters) is kept, so the editor sees a
    // text file.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) return kMailFailure;
    const std::string draft = Cp1252ToUtf8(FormatMailDraft(m));
    // A short write counts as failure: the editor is not started, and the draft is removed.
    const bool written = write(fd, draft.data(), draft.size()) == static_cast<ssize_t>(draft.size());
    close(fd);
    int result = kMailUserAbort;
    std::string edited;
    if (written) {
        const std::string program = command.front();
        // The editor's own words come first and the draft path is appended as the last argument.
        command.erase(command.begin());
        command.push_back(path);
        const ProcessResult r = StartProcess(program, command, true);
        // Unless the editor exits with 0 and the draft can be read back, the result stays
        // kMailUserAbort.
        if (r.started && r.exitCode == 0 && ReadWhole(path, edited)) {
            // Read as a text file from outside: UTF-8, else Windows-1252. A letter the message
            // cannot hold is never sent as '?': the draft is kept for the user instead.
            std::string text;
            size_t badLine = 0;
            uint32_t letter = 0;
            if (!DecodeTextFile(edited, text, badLine, &letter)) {
                if (refusal) {
                    refusal->letter = letter;
                    if (!FromHostPath(path, refusal->keptDraft)) refusal->keptDraft = path;
                }
                // This path returns before the unlink below, so the draft stays on disk for the
                // user.
                return kMailUnreadableDraft;
            }
            ReadMailDraft(text, m);
            // A body of only blanks and line breaks leaves the result at kMailUserAbort.
            if (HasText(m.body)) result = kMailSuccess;
        }
    } else {
        result = kMailFailure;
    }
    unlink(path.c_str());
    return result;
}

}  // namespace

std::string GetMailEditor()
{
    // VISUAL is checked before EDITOR, and a value of only blanks is skipped.
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && HasText(value)) return value;
    }
    return std::string();
}

std::string FormatMailDraft(const MailMessage& message)
{
    // ReadMailDraft reverses this: "Subject: Hi\n\nBody" gives back the subject "Hi" and the body
    // "Body".
    return "Subject: " + OneLine(message.subject) + "\n\n" + message.body;
}

void ReadMailDraft(const std::string& draft, MailMessage& message)
{
    std::string text;
    // CRs are dropped everywhere, including in the body.
    for (char c : draft)
        if (c != '\r') text += c;
    size_t bodyAt = 0;
    // The match is case-sensitive. Without this prefix, the whole text becomes the body and the
    // subject is left as it was. Only one blank line after the subject line is skipped.
    if (text.compare(0, 8, "Subject:") == 0) {
        const size_t end = std::min(text.find('\n'), text.size());
        size_t from = 8;
        while (from < end && text[from] == ' ') ++from;
        message.subject = text.substr(from, end - from);
        bodyAt = end < text.size() ? end + 1 : end;
        if (bodyAt < text.size() && text[bodyAt] == '\n') ++bodyAt;
    }
    message.body = text.substr(bodyAt);
}

void SetMailProgram(const std::string& program) { g_mailProgram = program; }
const std::string& GetMailProgram() { return g_mailProgram; }

bool IsMailProgramAvailable()
{
    // With no program set, this checks the default client program instead.
    return FindProgram(g_mailProgram.empty() ? std::string(kDefaultMailProgram) : g_mailProgram);
}

std::string Base64Lines(const std::string& bytes)
{
    std::string b = Base64(bytes);
    std::string out;
    // Each line holds 76 characters and ends with '\n', the last line too; empty input gives empty
    // output.
    for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\n";
    return out;
}

std::string EncodeHeaderText(const std::string& cp1252)
{
    std::string text = OneLine(cp1252);
    // Non-ASCII text becomes one encoded word, however long.
    if (IsPlainAscii(text)) return text;
    return "=?UTF-8?B?" + Base64(Cp1252ToUtf8(text)) + "?=";
}

std::string BuildMimeMessage(const MailMessage& m, const std::string& boundary)
{
    static const char* const kField[] = {"To", "Cc", "Bcc"};
    // A class outside 1 to 3 falls back to To.
    int cls = m.recipientClass >= 1 && m.recipientClass <= 3 ? m.recipientClass : 1;
    std::string out;
    std::string list;
    for (size_t i = 0; i < m.addresses.size(); ++i) {
        // Addresses after the first go on continuation lines, each starting with a space.
        if (!list.empty()) list += ",\n ";
        // Names are paired with addresses by index; an address without a name is shown as its own
        // name.
        list += Mailbox(i < m.names.size() ? m.names[i] : std::string(), m.addresses[i]);
    }
    // All addresses go into the single header field of the message's one class.
    out += std::string(kField[cls - 1]) + ": " + list + "\n";
    out += "Subject: " + EncodeHeaderText(m.subject) + "\n";
    out += "MIME-Version: 1.0\n";
    std::string textPart = "Content-Type: text/plain; charset=UTF-8\n"
                           "Content-Transfer-Encoding: base64\n\n" +
                           Base64Lines(Cp1252ToUtf8(m.body));
    // With no attachments, the text part is the whole body, with no multipart header.
    if (m.attachments.empty()) return out + textPart;
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n";
    out += "--" + boundary + "\n" + textPart;
    for (const std::string& path : m.attachments) {
        std::string hostPath, bytes;
        // An attachment that cannot be read gives an empty part here; SendMail checks each
        // attachment before it gets this far.
        if (ToHostPath(path, hostPath)) ReadWhole(hostPath, bytes);
        std::string name = EncodeHeaderText(BaseName(path));
        out += "--" + boundary + "\n";
        out += "Content-Type: application/octet-stream; name=\"" + name + "\"\n";
        out += "Content-Disposition: attachment; filename=\"" + name + "\"\n";
        out += "Content-Transfer-Encoding: base64\n\n";
        out += Base64Lines(bytes);
    }
    out += "--" + boundary + "--\n";
    return out;
}

int SendMail(const MailMessage& given, MailDraftRefusal* refusal)
{
    // The message is copied because the editor step may rewrite its subject and body.
    MailMessage m = given;
    std::vector<std::string> hostPaths;
    for (const std::string& path : m.attachments) {
        std::string hostPath;
        int check = CheckAttachment(path, hostPath);
        if (check != kMailSuccess) return check;
        hostPaths.push_back(AbsoluteHostPath(hostPath));
    }
    if (g_mailProgram.empty()) return HandToMailClient(m, hostPaths);
    // The sendmail interface sends what it gets at once: a message still to be written is
    // written first.
    if (!HasText(m.subject) || !HasText(m.body)) {
        const std::string editor = GetMailEditor();
        if (editor.empty()) {
            // With no editor available, the mail client composes the message if it can be found.
            if (FindProgram(kDefaultMailProgram)) return HandToMailClient(m, hostPaths);
            return kMailNoComposer;
        }
        // Recipients are checked before editing, so no one is asked to write a message that cannot
        // be sent.
        if (m.addresses.empty()) return kMailInvalidRecips;
        const int edited = EditMailDraft(editor, m, refusal);
        if (edited != kMailSuccess) return edited;
    }
    if (m.addresses.empty()) return kMailInvalidRecips;
    std::mt19937_64 rng(static_cast<uint64_t>(getpid()) ^ static_cast<uint64_t>(m.body.size()) ^
                        reinterpret_cast<uintptr_t>(&m));
    char boundary[48];
    // The boundary has the form "=_dq_" followed by 16 hexadecimal digits, seeded from the process
    // id, the body size and the address of `m`.
    std::snprintf(boundary, sizeof boundary, "=_dq_%016llx", static_cast<unsigned long long>(rng()));
    std::string message = BuildMimeMessage(m, boundary);
    // -t takes the recipients from the header fields, and -oi keeps a line holding only a dot from
    // ending the input.
    ProcessResult r = StartProcess(g_mailProgram, {"-t", "-oi"}, true, &message);
    if (!r.started) return kMailFailure;
    return r.exitCode == 0 ? kMailSuccess : kMailFailure;
}

}  // namespace host
