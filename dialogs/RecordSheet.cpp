#include "dialogs/RecordSheet.h"

#include <algorithm>

namespace {

std::vector<CRecordSheet*>& OpenSheets()
{
    static std::vector<CRecordSheet*> open;
    return open;
}

}  // namespace

CRecordSheet::CRecordSheet(const std::string& caption, ui::Window* parent, int firstPage)
    : ui::PropertySheet(caption, parent, firstPage)
{
}

CRecordSheet::~CRecordSheet() { Close(); }

void CRecordSheet::AddRecordPage(CRecordPage* page)
{
    m_aRecordPages.push_back(page);
    AddPage(page);
}

bool CRecordSheet::OnInitDialog()
{
    const bool result = ui::PropertySheet::OnInitDialog();
    if (!m_bOpen) OpenSheets().push_back(this);
    m_bOpen = true;
    return result;
}

void CRecordSheet::OnDestroy()
{
    Close();
    ui::PropertySheet::OnDestroy();
}

void CRecordSheet::Close()
{
    if (!m_bOpen) return;
    m_bOpen = false;
    auto& open = OpenSheets();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void CRecordSheet::TellOpenSheets(uint8_t table)
{
    // A page's refill may open or close a sheet: the list is walked as it was.
    const std::vector<CRecordSheet*> open = OpenSheets();
    for (CRecordSheet* sheet : open) {
        if (std::find(OpenSheets().begin(), OpenSheets().end(), sheet) == OpenSheets().end()) continue;
        for (CRecordPage* page : sheet->m_aRecordPages) page->Refreshed(table);
    }
}
