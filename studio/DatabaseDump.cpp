// The category dump of the open database, written beside the database file.

#include "common/DataPaths.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "platform/host/File.h"
#include "platform/host/FileBeside.h"
#include "platform/host/Format.h"

void CDatabase::DumpDatabase()
{
    // The program's folder is not the desk's to write in; the database's folder is.
    const std::string folder = GetFolderPart(GetFileName());
    const std::string path = folder.empty() ? BuildDataFilePath("Dorvalquintex", "dmp")
                                            : Format("%s\\%s", folder.c_str(), "Dorvalquintex.dmp");
    // Written beside and renamed: a link under the dump's name is replaced, never followed.
    const std::vector<stIndex>& index = m_aIndex[TABLE_CATEGORY];
    std::string text = WithCrLf(Format("%i CATEGORIES\n", static_cast<int>(index.size())));
    for (const stIndex& e : index) text += WithCrLf(static_cast<const CCategory*>(e.pItem)->GetDumpLine());
    if (!host::WriteFileBeside(path, text)) {
        GetResponse(Format("Cannot save dump file %s", ShownPath(path).c_str()), MB_OK);
        return;
    }
    GetResponse(Format("The dump file was written to %s", ShownPath(path).c_str()), MB_OK);
}
