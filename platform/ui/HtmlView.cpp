/*
 * Shows local HTML pages in a Qt text browser whose resource loader asks one process-wide file
 * gate before reading any local file. HTML files are decoded as UTF-8 when they say so, and
 * otherwise converted from Windows-1252. Navigate turns a program path or a file: URL into a QUrl
 * and clears the browser's refused flag. It then calls setSource and reads the flag straight
 * afterwards, so a refusal during that load clears the view and returns false. The gate is static,
 * so one installed gate covers every HtmlView.
 */
#include "platform/ui/HtmlView.h"

#include "platform/host/Path.h"
#include "platform/host/Text.h"
#include "platform/ui/WindowImpl.h"

#include <QApplication>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>

namespace ui {

namespace {

// A function-local static, so the gate exists on first use; while it is empty, no gate is
// installed.
std::function<bool(const std::string&)>& FileGate()
{
    static std::function<bool(const std::string&)> gate;
    return gate;
}

// Whether the gate lets the local file be shown.
bool MayShow(const QString& localFile)
{
    // Without an installed gate, every local file may be shown.
    if (!FileGate()) return true;
    std::string path;
    // A host path that cannot be turned back into a program path is refused without asking the
    // gate.
    if (!host::FromHostPath(localFile.toStdString(), path)) return false;
    return FileGate()(path);
}

class Browser : public QTextBrowser {
public:
    explicit Browser(QWidget* parent) : QTextBrowser(parent) {}

    // Local files are checked before the type test, so images and style sheets that a page
    // references pass the gate too, not only the page itself; a refusal leaves an empty variant
    // and sets the flag.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (name.isLocalFile() && !MayShow(name.toLocalFile())) {
            refused = true;
            return QVariant();
        }
        // Only local HTML gets the charset handling below; everything else goes to Qt's own
        // loader.
        if (type != QTextDocument::HtmlResource || !name.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        QFile file(name.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) return QVariant();
        QByteArray bytes = file.readAll();
        // Only the first 2048 bytes, lowercased, are searched, and only for the exact text
        // "charset=utf-8": content="text/html; charset=UTF-8" matches, while a quoted
        // charset="UTF-8" does not.
        QByteArray head = bytes.left(2048).toLower();
        if (head.contains("charset=utf-8") || bytes.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes);
        // No character set named: the program's own pages are Windows-1252.
        std::string utf8 = host::Cp1252ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }

    // Navigate clears this before each setSource; loadResource sets it.
    bool refused = false;  // the file gate kept the last page from the screen
};

}  // namespace

// The browser is null until Create succeeds, and every method checks it first.
struct HtmlView::Impl {
    Browser* browser = nullptr;
};

HtmlView::HtmlView() : impl_(std::make_unique<Impl>()) {}
HtmlView::~HtmlView() = default;

bool HtmlView::Create(Window* parent, const DCRect& rect, int id)
{
    // Without a QApplication no widget can exist, so Create fails.
    if (!QApplication::instance()) return false;
    auto* browser = new Browser(parent ? parent->GetWidget() : nullptr);
    browser->setOpenLinks(true);
    // Links are followed inside the browser and are not handed to the system, so their targets
    // still reach loadResource and the gate.
    browser->setOpenExternalLinks(false);
    browser->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    impl_->browser = browser;
    SetDlgCtrlID(id);
    WindowAccess::Attach(*this, browser, parent, false);
    if (parent) browser->show();
    return true;
}

bool HtmlView::Navigate(const std::string& address)
{
    if (!impl_->browser) return false;
    QUrl url;
    // Text starting with "file:" is taken as a URL; anything else is a program path that must
    // convert to a host path.
    if (address.rfind("file:", 0) == 0) {
        url = QUrl(ToQ(address));
    } else {
        std::string hostPath;
        if (!host::ToHostPath(address, hostPath)) return false;
        url = QUrl::fromLocalFile(QString::fromUtf8(hostPath.data(), static_cast<qsizetype>(hostPath.size())));
    }
    // A missing file returns false before the browser is touched, so the current page stays.
    if (url.isLocalFile() && !QFile::exists(url.toLocalFile())) return false;
    impl_->browser->refused = false;
    impl_->browser->setSource(url);
    // After a refusal the view is cleared, so the previous page is not left on screen under a
    // failed navigation.
    if (!impl_->browser->refused) return true;
    impl_->browser->clear();
    return false;
}

// Replaces the gate for every view at once.
void HtmlView::SetFileGate(std::function<bool(const std::string& path)> gate) { FileGate() = std::move(gate); }

void HtmlView::GoBack()
{
    if (impl_->browser) impl_->browser->backward();
}

bool HtmlView::CanGoBack() const { return impl_->browser && impl_->browser->isBackwardAvailable(); }

std::string HtmlView::GetPageText() const
{
    return impl_->browser ? FromQ(impl_->browser->toPlainText()) : std::string();
}

std::string HtmlView::GetAddress() const
{
    return impl_->browser ? FromQ(impl_->browser->source().toString()) : std::string();
}

}  // namespace ui
