/*
 * Wraps a QTextEdit as a rich-text control whose content goes in and out as RtfDocument paragraphs
 * and runs. CharFormat and BlockFormat turn runs and paragraphs into Qt formats, and FillDocument
 * writes a whole RtfDocument into a QTextDocument. ParagraphOf and RunOf read blocks back, joining
 * neighbouring pieces of the same style. RichTextEdit sends clipboard RTF through the same
 * conversions on paste and copy. Create connects a textChanged handler that removes letters that
 * cannot be stored and text past the limit, comparing against the accepted text kept in the
 * widget; SetDocument raises filling so that handler waits until the document is in.
 */
#include "platform/ui/RichEdit.h"
#include "platform/ui/TextLimit.h"

#include "platform/ui/WindowImpl.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextOption>

#include <algorithm>

namespace ui {

namespace {

// Screen pixels per twip: the control lays text out at 96 pixels per inch.
constexpr double kTwipsPerPixel = 15.0;

// Sizes below one half-point are raised to one, so halfPoints 0 gives 0.5 pt and 21 gives 10.5 pt.
QTextCharFormat CharFormat(const RtfRun& r)
{
    QTextCharFormat f;
    f.setFontFamilies({ToQ(r.face)});
    f.setFontPointSize(std::max(1, r.halfPoints) / 2.0);
    f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.italic);
    f.setFontUnderline(r.underline);
    return f;
}

// Reverses CharFormat: the point size is doubled and rounded to half-points, at least 2 (10.5 pt →
// 21), and any weight from DemiBold up counts as bold. Only the first font family is kept; with
// none the face keeps RtfRun's default.
RtfRun RunOf(const QTextCharFormat& f, const QString& text)
{
    RtfRun r;
    QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) r.face = FromQ(families.front());
    r.halfPoints = std::max(2, static_cast<int>(f.fontPointSize() * 2 + 0.5));
    r.bold = f.fontWeight() >= QFont::DemiBold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    QString t = text;
    // Both separator code points become plain '\n' before the text is converted.
    t.replace(QChar(0x2029), QChar('\n'));
    t.replace(QChar(0x2028), QChar('\n'));
    r.text = FromQ(t);
    return r;
}

// Tab stops in twips become pixel positions, e.g. 720 twips → 48 px, and every stop is a left tab;
// any alignment other than centre or right is left.
QTextBlockFormat BlockFormat(const RtfParagraph& p)
{
    QTextBlockFormat b;
    b.setAlignment(p.align == RtfParagraph::Center  ? Qt::AlignHCenter
                   : p.align == RtfParagraph::Right ? Qt::AlignRight
                                                    : Qt::AlignLeft);
    QList<QTextOption::Tab> tabs;
    for (int t : p.tabStops) tabs.append(QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab));
    b.setTabPositions(tabs);
    return b;
}

// Keeps only the characters between document positions from and to, clipping each fragment to that
// range and skipping fragments outside it. Tab positions go back to twips rounded to the nearest,
// 48 px → 720. Neighbouring fragments of the same style join into one run, so Qt's splitting of
// formats does not multiply runs.
RtfParagraph ParagraphOf(const QTextBlock& block, int from, int to)
{
    RtfParagraph p;
    Qt::Alignment a = block.blockFormat().alignment();
    p.align = (a & Qt::AlignHCenter) ? RtfParagraph::Center
              : (a & Qt::AlignRight) ? RtfParagraph::Right
                                     : RtfParagraph::Left;
    for (const QTextOption::Tab& t : block.blockFormat().tabPositions())
        p.tabStops.push_back(static_cast<int>(t.position * kTwipsPerPixel + 0.5));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment frag = it.fragment();
        if (!frag.isValid()) continue;
        int s = std::max(from, frag.position());
        int e = std::min(to, frag.position() + frag.length());
        if (s >= e) continue;
        QString text = frag.text().mid(s - frag.position(), e - s);
        RtfRun r = RunOf(frag.charFormat(), text);
        if (!p.runs.empty() && p.runs.back().SameStyle(r)) p.runs.back().text += r.text;
        else p.runs.push_back(r);
    }
    return p;
}

// Clears doc, then writes each paragraph as one block: the first paragraph reuses the block that
// clear() leaves and later ones insert a new block.
void FillDocument(QTextDocument* doc, const RtfDocument& rtf)
{
    doc->clear();
    QTextCursor c(doc);
    // One edit: the document tells its change, and the box moves its caret, once at the end
    // rather than after each inserted run.
    c.beginEditBlock();
    bool first = true;
    for (const RtfParagraph& p : rtf.paragraphs) {
        // The block's char format comes from the first run, or a default run when the paragraph is
        // empty, so a blank paragraph still has a font and size.
        QTextCharFormat cf = CharFormat(p.runs.empty() ? RtfRun{} : p.runs.front());
        if (first) {
            c.setBlockFormat(BlockFormat(p));
            c.setBlockCharFormat(cf);
        } else {
            c.insertBlock(BlockFormat(p), cf);
        }
        first = false;
        for (const RtfRun& r : p.runs) c.insertText(ToQ(r.text), CharFormat(r));
    }
    c.endEditBlock();
}

// QTextEdit that carries RTF on the clipboard and holds the state the textChanged handler in
// Create works with.
class RichTextEdit : public QTextEdit {
public:
    explicit RichTextEdit(QWidget* parent) : QTextEdit(parent) {}
    // Maximum plain-text length; SetLimitText falls back to this same value for zero or negative
    // counts.
    int limit = 0xFFFFF;
    QString accepted;      // the text as last accepted, to tell what the user added
    bool filling = false;  // the program is putting a document in

protected:
    // Paste and drop are accepted when the data offers RTF or plain text.
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source->hasFormat("text/rtf") || source->hasText();
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        // RTF takes precedence over plain text: it is parsed, built into a separate document and
        // inserted at the caret as a fragment, so its formatting survives.
        if (source->hasFormat("text/rtf")) {
            RtfDocument rtf;
            QByteArray bytes = source->data("text/rtf");
            // Parse reads bytes without the RTF header as plain text lines, so this branch still
            // inserts something.
            rtf.Parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            if (rtf.unstorableLetter) TellUnstorable(rtf.unstorableLetter);  // left out
            QTextDocument piece;
            FillDocument(&piece, rtf);
            textCursor().insertFragment(QTextDocumentFragment(&piece));
            return;
        }
        if (source->hasText()) textCursor().insertText(source->text());
    }
    // Keeps Qt's own formats and adds text/rtf built from the selection: the selection is copied
    // into an empty document and each block there becomes a paragraph, its range ending at length
    // - 1 so the block separator is not taken as text.
    QMimeData* createMimeDataFromSelection() const override
    {
        QMimeData* data = QTextEdit::createMimeDataFromSelection();
        QTextCursor c = textCursor();
        QTextDocument piece;
        piece.setHtml(QString());
        QTextCursor pc(&piece);
        pc.insertFragment(c.selection());
        RtfDocument rtf;
        for (QTextBlock b = piece.begin(); b.isValid(); b = b.next())
            rtf.paragraphs.push_back(ParagraphOf(b, b.position(), b.position() + b.length() - 1));
        std::string bytes = rtf.ToRtf();
        data->setData("text/rtf", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return data;
    }
};

}  // namespace

// edit stays null until Create succeeds; most RichEdit methods check it and do nothing or return
// an empty result before then.
struct RichEdit::Impl {
    RichTextEdit* edit = nullptr;
    std::function<void()> selectionChanged;
};

RichEdit::RichEdit() : impl_(std::make_unique<Impl>()) {}
RichEdit::~RichEdit() = default;

// Returns false when there is no QApplication. Builds the widget with the default tab distance and
// default char format, attaches it, connects two signals and shows it only when it has a parent.
bool RichEdit::Create(Window* parent, const DCRect& rect, int id)
{
    if (!QApplication::instance()) return false;
    auto* edit = new RichTextEdit(parent ? parent->GetWidget() : nullptr);
    edit->setAcceptRichText(true);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    edit->setTabStopDistance(RtfDocument::kDefaultTab / kTwipsPerPixel);
    QTextCharFormat base = CharFormat(RtfRun{});
    edit->setCurrentCharFormat(base);
    impl_->edit = edit;
    SetDlgCtrlID(id);
    WindowAccess::Attach(*this, edit, parent, false);
    // The callback is looked up each time the signal fires, so SetSelectionChanged can be called
    // after Create.
    QObject::connect(edit, &QTextEdit::cursorPositionChanged, edit, [this] {
        if (impl_->selectionChanged) impl_->selectionChanged();
    });
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] {
        // A document being filled is taken whole once it stands (reading the text back after
        // each inserted run made opening a long report quadratic).
        if (edit->filling) return;
        // A letter Windows-1252 cannot hold is never taken.
        QTextCursor kept;
        // Signals are held while letters are removed so this handler does not run again inside
        // itself.
        QSignalBlocker hold(edit);
        const char32_t refused = TakeOutUnstorable(*edit->document(), edit->accepted, kept);
        hold.unblock();
        if (refused) {
            // kept is a cursor the call may fill; when filled it becomes the caret.
            if (!kept.isNull()) edit->setTextCursor(kept);
            TellUnstorable(refused);
        }
        // The text limit: what the user adds beyond it is taken out again.
        if (const auto cut = ExcessOverLimit(edit->accepted, edit->toPlainText(), edit->limit)) {
            // Signals are blocked again for the same reason; cut gives the start and length of the
            // surplus text.
            QSignalBlocker block(edit);
            QTextCursor c(edit->document());
            c.setPosition(cut->position);
            c.setPosition(cut->position + cut->count, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        // The text that stands now is what the next change is compared against.
        edit->accepted = edit->toPlainText();
    });
    if (parent) edit->show();
    return true;
}

// While filling is set the textChanged handler skips every insertion; accepted is then set once
// from the finished text, so the loaded document itself is never cut to the limit or checked for
// letters. The document ends unmodified with the caret at the start.
void RichEdit::SetDocument(const RtfDocument& document)
{
    if (!impl_->edit) return;
    impl_->edit->filling = true;
    // A document put in is not undone: the undo history starts with it.
    QTextDocument* doc = impl_->edit->document();
    doc->setUndoRedoEnabled(false);
    FillDocument(doc, document);
    doc->setUndoRedoEnabled(true);
    impl_->edit->filling = false;
    impl_->edit->accepted = impl_->edit->toPlainText();
    impl_->edit->moveCursor(QTextCursor::Start);
    impl_->edit->document()->setModified(false);
}

// Each block becomes one paragraph; its range ends at length - 1 so the block separator is not
// read as text.
RtfDocument RichEdit::GetDocument() const
{
    RtfDocument rtf;
    if (!impl_->edit) return rtf;
    QTextDocument* doc = impl_->edit->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        rtf.paragraphs.push_back(ParagraphOf(b, b.position(), b.position() + b.length() - 1));
    return rtf;
}

// Walks from the block holding the selection start and clips each block to the selection. A block
// that begins exactly where a non-empty selection ends is left out, since none of its text is
// selected; with no selection the caret's block gives one paragraph with no runs, as from == to
// clips every fragment away.
RtfDocument RichEdit::GetSelectedDocument() const
{
    RtfDocument rtf;
    if (!impl_->edit) return rtf;
    QTextCursor c = impl_->edit->textCursor();
    int from = c.selectionStart(), to = c.selectionEnd();
    QTextDocument* doc = impl_->edit->document();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        if (b.position() == to && to > from) break;
        rtf.paragraphs.push_back(ParagraphOf(b, from, to));
    }
    return rtf;
}

std::string RichEdit::GetPlainText() const
{
    return impl_->edit ? FromQ(impl_->edit->toPlainText()) : std::string();
}

bool RichEdit::HasSelection() const { return impl_->edit && impl_->edit->textCursor().hasSelection(); }
bool RichEdit::IsModified() const { return impl_->edit && impl_->edit->document()->isModified(); }
void RichEdit::SetModified(bool modified)
{
    if (impl_->edit) impl_->edit->document()->setModified(modified);
}
// The new limit is applied only at the next text change; text already longer is not cut.
void RichEdit::SetLimitText(int chars)
{
    if (impl_->edit) impl_->edit->limit = chars > 0 ? chars : 0xFFFFF;
}

void RichEdit::Undo() { if (impl_->edit) impl_->edit->undo(); }
void RichEdit::Cut() { if (impl_->edit) impl_->edit->cut(); }
void RichEdit::Copy() { if (impl_->edit) impl_->edit->copy(); }
void RichEdit::Paste() { if (impl_->edit) impl_->edit->paste(); }
// Removes only the selected text; with no selection nothing changes.
void RichEdit::Clear() { if (impl_->edit) impl_->edit->textCursor().removeSelectedText(); }
void RichEdit::SelectAll() { if (impl_->edit) impl_->edit->selectAll(); }

void RichEdit::NextWord()
{
    if (!impl_->edit) return;
    QTextCursor c = impl_->edit->textCursor();
    c.movePosition(QTextCursor::NextWord);
    impl_->edit->setTextCursor(c);
}

// Searches forward from the current caret and selection; a match becomes the selection, so
// repeated calls step through later matches. With no further match it returns false and the
// selection stays.
bool RichEdit::Find(const std::string& text, bool matchCase)
{
    if (!impl_->edit || text.empty()) return false;
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    QTextCursor found = impl_->edit->document()->find(ToQ(text), impl_->edit->textCursor(), flags);
    if (found.isNull()) return false;
    impl_->edit->setTextCursor(found);
    return true;
}

// Both ends are clamped to the text, and a negative end means the document end. characterCount
// includes the final separator, so last is the position after the last character: for "abc" it is
// 4, last is 3, and SetSel(1, -1) selects "bc".
void RichEdit::SetSel(int start, int end)
{
    if (!impl_->edit) return;
    QTextCursor c(impl_->edit->document());
    int last = impl_->edit->document()->characterCount() - 1;
    c.setPosition(std::clamp(start, 0, last));
    c.setPosition(std::clamp(end < 0 ? last : end, 0, last), QTextCursor::KeepAnchor);
    impl_->edit->setTextCursor(c);
}

namespace {
// With no selection the word under the caret takes the format; the current char format is merged
// as well so text typed next carries it.
void MergeOnSelection(QTextEdit* edit, const QTextCharFormat& f)
{
    QTextCursor c = edit->textCursor();
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(f);
    edit->mergeCurrentCharFormat(f);
}
}  // namespace

// Uses the same DemiBold threshold as RunOf.
bool RichEdit::IsBold() const
{
    return impl_->edit && impl_->edit->currentCharFormat().fontWeight() >= QFont::DemiBold;
}

// Bold or normal is chosen once from the caret's format and applied to the whole selection.
void RichEdit::ToggleBold()
{
    if (!impl_->edit) return;
    QTextCharFormat f;
    f.setFontWeight(IsBold() ? QFont::Normal : QFont::Bold);
    MergeOnSelection(impl_->edit, f);
}

void RichEdit::ToggleItalic()
{
    if (!impl_->edit) return;
    QTextCharFormat f;
    f.setFontItalic(!impl_->edit->currentCharFormat().fontItalic());
    MergeOnSelection(impl_->edit, f);
}

void RichEdit::ToggleUnderline()
{
    if (!impl_->edit) return;
    QTextCharFormat f;
    f.setFontUnderline(!impl_->edit->currentCharFormat().fontUnderline());
    MergeOnSelection(impl_->edit, f);
}

void RichEdit::SetAlignment(RtfParagraph::Align align)
{
    if (!impl_->edit) return;
    impl_->edit->setAlignment(align == RtfParagraph::Center  ? Qt::AlignHCenter
                              : align == RtfParagraph::Right ? Qt::AlignRight
                                                             : Qt::AlignLeft);
}

// All five attributes are merged together through CharFormat, so halfPoints below 1 become 0.5 pt.
void RichEdit::SetSelectionFont(const std::string& face, int halfPoints, bool bold, bool italic,
                                bool underline)
{
    if (!impl_->edit) return;
    RtfRun r;
    r.face = face;
    r.halfPoints = halfPoints;
    r.bold = bold;
    r.italic = italic;
    r.underline = underline;
    MergeOnSelection(impl_->edit, CharFormat(r));
}

// Stops must rise strictly, start above zero and lie within 22 inches of 1440 twips each;
// otherwise nothing changes and false is returned. {720, 1440} passes, {720, 720} fails, and an
// empty list passes the check.
bool RichEdit::SetTabStops(const std::vector<int>& twips)
{
    if (!impl_->edit) return false;
    int last = 0;
    for (int t : twips) {
        if (t <= last || t > 1440 * 22) return false;
        last = t;
    }
    QTextCursor c = impl_->edit->textCursor();
    QTextBlockFormat b;
    QList<QTextOption::Tab> tabs;
    for (int t : twips) tabs.append(QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab));
    b.setTabPositions(tabs);
    c.mergeBlockFormat(b);
    // The document is marked modified so IsModified reports the tab change.
    impl_->edit->document()->setModified(true);
    return true;
}

RichEdit::CaretInfo RichEdit::GetCaretInfo() const
{
    CaretInfo info;
    if (!impl_->edit) return info;
    QTextCursor c = impl_->edit->textCursor();
    QTextDocument* doc = impl_->edit->document();
    auto place = [doc](int pos, int& line, int& col) {
        QTextBlock b = doc->findBlock(pos);
        line = b.blockNumber() + 1;
        col = pos - b.position() + 1;
    };
    place(c.selectionStart(), info.line, info.pos);
    place(c.selectionEnd(), info.endLine, info.endPos);
    return info;
}

// Replaces any earlier callback; it fires on each cursor move once Create has run.
void RichEdit::SetSelectionChanged(std::function<void()> callback)
{
    impl_->selectionChanged = std::move(callback);
}

}  // namespace ui
