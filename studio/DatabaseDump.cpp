// The category dump of the open database, written beside the database file.

#include "common/DataPaths.h"
#include "common/ListHelpers.h"
#include "common/QuestionBox.h"
#include "common/TextFile.h"
#include "common/TextFormat.h"
#include "database/Database.h"
#include "platform/host/Format.h"

void CDatabase::DumpDatabase()
{
    // The program's folder is not the desk's to write in; the database's folder is.
    const std::string folder = GetFolderPart(GetFileName());
    const std::string path = folder.empty() ? BuildDataFilePath("Dorvalquintex", "dmp")
                                            : Format("%s\\%s", folder.c_str(), "Dorvalquintex.dmp");
    std::FILE* file = OpenTextFile(path, "wb");
    if (file == nullptr) {
        GetResponse(Format("Cannot save dump file %s", ShownPath(path).c_str()), MB_OK);
        return;
    }
    const std::vector<stIndex>& index = m_aIndex[TABLE_CATEGORY];
    WriteText(Format("%i CATEGORIES\n", static_cast<int>(index.size())), file);
    for (const stIndex& e : index) WriteText(static_cast<const CCategory*>(e.pItem)->GetDumpLine(), file);
    std::fclose(file);
    GetResponse(Format("The dump file was written to %s", ShownPath(path).c_str()), MB_OK);
}
