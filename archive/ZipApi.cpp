/*
 * Exposes the reader and writer classes through one opaque handle that carries a kind tag and owns
 * its object. Every call passes its result through Unzip or Zip, which store it in a process-wide
 * atomic for that side before returning it, so the last-error getters report the latest call on
 * any handle. Extraction and writer calls also copy the object's file error, or None on success.
 * The close calls free both the object and the handle, so a handle cannot be used after it is
 * closed.
 */
#include "archive/ZipApi.h"

#include <atomic>
#include <new>

namespace {

std::atomic<int> g_unzipLastError{0};
std::atomic<int> g_zipLastError{0};
std::atomic<host::FileError> g_zipLastWriteError{host::FileError::None};
std::atomic<host::FileError> g_unzipLastWriteError{host::FileError::None};

int Unzip(int result)
{
    g_unzipLastError = result;
    return result;
}

int Zip(int result)
{
    g_zipLastError = result;
    return result;
}

// Checks a handle of the wanted kind; gives 0 or the error code.
int Check(HZIP handle, int kind)
{
    // A null handle is an argument error. A handle of the other kind, such as a writer given to
    // GetUnzipItem, gives kZipErrKind.
    if (handle == nullptr)
        return kZipErrArgs;
    if (handle->kind != kind)
        return kZipErrKind;
    return kZipOk;
}

// Callers check the kind first; the casts rely on it.
CUnzipArchive* Reader(HZIP h) { return static_cast<CUnzipArchive*>(h->state); }
CZipWriter* Writer(HZIP h) { return static_cast<CZipWriter*>(h->state); }

}  // namespace

HZIP OpenUnzipFile(const std::string& archivePath, const char* /*password*/)
{
    // An allocation failure is reported as kZipErrOpen, as is a failure to allocate the handle
    // below.
    auto* archive = new (std::nothrow) CUnzipArchive();
    if (archive == nullptr) {
        Unzip(kZipErrOpen);
        return nullptr;
    }
    const int r = archive->Open(archivePath);
    // The reader's own code, for example kZipErrOpen for a missing archive, becomes the last
    // error.
    if (r != kZipOk) {
        delete archive;
        Unzip(r);
        return nullptr;
    }
    HZIP h = new (std::nothrow) stZipHandle{kZipHandleReader, archive};
    if (h == nullptr) {
        delete archive;
        Unzip(kZipErrOpen);
        return nullptr;
    }
    Unzip(kZipOk);
    return h;
}

int GetUnzipItem(HZIP handle, int index, ZIP_ITEM_INFO* entry)
{
    if (const int r = Check(handle, kZipHandleReader); r != kZipOk)
        return Unzip(r);
    if (entry == nullptr)
        return Unzip(kZipErrArgs);
    return Unzip(Reader(handle)->GetItem(index, entry));
}

int UnzipItemToFile(HZIP handle, int index, const std::string& fileName, int modeWhenNew)
{
    if (const int r = Check(handle, kZipHandleReader); r != kZipOk)
        return Unzip(r);
    const int r = Reader(handle)->ExtractItem(index, fileName, modeWhenNew);
    // Copied only on failure; a success resets it to None, so a stale error never outlives a good
    // extraction.
    g_unzipLastWriteError = r == kZipOk ? host::FileError::None : Reader(handle)->WriteError();
    return Unzip(r);
}

int SetUnzipBaseFolder(HZIP handle, const std::string& folder)
{
    if (const int r = Check(handle, kZipHandleReader); r != kZipOk)
        return Unzip(r);
    return Unzip(Reader(handle)->SetBaseFolder(folder));
}

int CloseUnzip(HZIP handle)
{
    if (const int r = Check(handle, kZipHandleReader); r != kZipOk)
        return Unzip(r);
    // Close's result is returned after the object and the handle are both freed.
    const int r = Reader(handle)->Close();
    delete Reader(handle);
    delete handle;
    return Unzip(r);
}

HZIP CreateZipFile(const std::string& archivePath, const char* /*password*/)
{
    auto* writer = new (std::nothrow) CZipWriter();
    if (writer == nullptr) {
        Zip(kZipErrOpen);
        return nullptr;
    }
    const int r = writer->Create(archivePath);
    if (r != kZipOk) {
        delete writer;
        Zip(r);
        return nullptr;
    }
    HZIP h = new (std::nothrow) stZipHandle{kZipHandleWriter, writer};
    if (h == nullptr) {
        delete writer;
        Zip(kZipErrOpen);
        return nullptr;
    }
    Zip(kZipOk);
    return h;
}

int ZipAddFile(HZIP handle, const std::string& nameInArchive, const std::string& diskPath)
{
    if (const int r = Check(handle, kZipHandleWriter); r != kZipOk)
        return Zip(r);
    const int r = Writer(handle)->AddFile(nameInArchive, diskPath);
    // Same rule as extraction: the writer's first file error on failure, None on success.
    g_zipLastWriteError = r == kZipOk ? host::FileError::None : Writer(handle)->WriteError();
    return Zip(r);
}

int CloseZip(HZIP handle)
{
    if (const int r = Check(handle, kZipHandleWriter); r != kZipOk)
        return Zip(r);
    const int r = Writer(handle)->Close();
    // Read before the writer is deleted, because the error lives in the writer.
    g_zipLastWriteError = r == kZipOk ? host::FileError::None : Writer(handle)->WriteError();
    delete Writer(handle);
    delete handle;
    return Zip(r);
}

bool IsUnzipHandle(HZIP handle)
{
    // Answers without recording a last error.
    return handle != nullptr && handle->kind == kZipHandleReader;
}

int GetUnzipLastError() { return g_unzipLastError; }
int GetZipLastError() { return g_zipLastError; }
host::FileError GetZipLastWriteError() { return g_zipLastWriteError; }
host::FileError GetUnzipLastWriteError() { return g_unzipLastWriteError; }
