/*
 * Wraps one email for the host mail layer. The constructor fills the message. Load checks that a
 * mail program exists and tells the user when none does. Send hands the message to host::SendMail
 * only after a successful Load, then shows the text for the result code. Unload clears the loaded
 * flag, so a later Send does nothing until Load succeeds again.
 */
#include "reports/Email.h"

#include "common/Diagnostic.h"
#include "common/QuestionBox.h"
#include "platform/host/Format.h"

CEmail::CEmail(const std::string& subject, const std::string& noteText, int recipientClass,
               const std::vector<std::string>& names, const std::vector<std::string>& addresses,
               const std::vector<std::string>& attachments)
{
    m_Message.subject = subject;
    m_Message.body = noteText;
    m_Message.recipientClass = recipientClass;
    m_Message.addresses = addresses;
    // Names pair with addresses by index, and a missing or empty name falls back to its address.
    // For example, names {"Ann"} with addresses {"a@x", "b@y"} give names {"Ann", "b@y"}. Names
    // beyond the address count are dropped.
    for (size_t i = 0; i < addresses.size(); ++i)
        m_Message.names.push_back(i < names.size() && !names[i].empty() ? names[i] : addresses[i]);
    m_Message.attachments = attachments;
}

int CEmail::Load()
{
    WriteDiagnosticFormat("CEmail::Load\n");
    m_bLoaded = host::IsMailProgramAvailable();
    if (!m_bLoaded) {
        // Callers stop here: the user learns why nothing happens.
        const std::string& program = host::GetMailProgram();
        GetResponse(program.empty() ? std::string("No mail client was found (xdg-email). No message was sent.")
                                    : "The mail program " + program + " was not found. No message was sent.",
                    0, 0);
    }
    // A missing mail program returns 2, the same code ResultText words as an unspecified error.
    return m_bLoaded ? 0 : 2;
}

void CEmail::Unload() { m_bLoaded = false; }

// Maps a send result code to the sentence shown to the user. The attachment flag only changes the
// wording for code 2.
std::string CEmail::ResultText(int result, bool withAttachments)
{
    switch (result) {
    case 0:
        return "The email operation succeeded. If you clicked 'Send' the message was put in out box.";
    case 1:
        return "The user canceled one of the dialog boxes. No message was sent. ";
    case 2:
        return withAttachments
                   ? "One or more unspecified errors occurred. Possibly attached files not found. No message was sent. "
                   : "One or more unspecified errors occurred. No message was sent. ";
    case 3:
        return "There was no default logon, and the user failed to log on successfully when the logon dialog box was displayed. No message was sent. ";
    case 5:
        return "There was insufficient memory to proceed. No message was sent. ";
    case 9:
        return "There were too many file attachments. No message was sent. ";
    case 10:
        return "There were too many recipients. No message was sent. ";
    case 11:
        return "The specified attachment was not found. No message was sent. ";
    case 12:
        return "The specified attachment could not be opened. No message was sent. ";
    case 14:
        return "A recipient did not appear in the address list. No message was sent.";
    case 15:
        return "The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent.";
    case 18:
        return "The text in the message was too large. No message was sent. ";
    case 21:
        return "A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not set. No message was sent.";
    case 25:
        return "One or more recipients were invalid or did not resolve to any address. ";
    case host::kMailNoClient:
        return "No mail program is set up on this computer to take the message. No message was sent.";
    case host::kMailNoComposer:
        return "There is no editor to write the message in (set VISUAL or EDITOR) and no mail client. No message was "
               "sent.";
    default:
        // An unlisted code gives empty text, and Send then shows nothing.
        return std::string();
    }
}

void CEmail::Send()
{
    // Without a successful Load, m_nLastResult keeps its previous value and no message is shown.
    if (!m_bLoaded) return;
    // The log-on of the mail system has no counterpart here: it always succeeds.
    host::MailDraftRefusal refusal;
    m_nLastResult = host::SendMail(m_Message, &refusal);
    WriteDiagnosticFormat("CEmail::Send result %i\n", m_nLastResult);
    // The attachment flag picks the code-2 wording that mentions missing attached files.
    std::string text = ResultText(m_nLastResult, !m_Message.attachments.empty());
    // An unreadable draft gets its own text. It names the refused letter as a U+ code point with
    // at least four hex digits when the host reports one, and always gives the path where the
    // draft was kept.
    if (m_nLastResult == host::kMailUnreadableDraft)
        text = (refusal.letter ? Format("The message holds the letter U+%04X, which the program cannot send.",
                                        static_cast<unsigned>(refusal.letter))
                               : std::string("The message holds characters that cannot be read.")) +
               " Your text is kept in " + refusal.keptDraft + ". No message was sent.";
    if (!text.empty()) GetResponse(text, 0, 0);
}
