// The ".st" file of a resumable download, read back from disk where anything
// may have changed it: what is read serialises and reads back the same; what is
// refused leaves the state empty. The same bytes as a Content-Range header.

#include "FuzzSupport.h"
#include "ResumeState.h"

#include <QByteArray>
#include <QString>

using QtDownloader::ResumeState;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ResumeState state;
    state.etag = "stale";
    const bool parsed = ResumeState::parse(text, state);
    if (parsed) {
        FUZZ_CHECK(state.length >= 0);
        // Lines come back as they were; the length in its plain form.
        ResumeState again;
        FUZZ_CHECK(ResumeState::parse(state.serialize(), again));
        FUZZ_CHECK(again.etag == state.etag && again.url == state.url && again.length == state.length
            && again.lastModified == state.lastModified);
    } else {
        FUZZ_CHECK(
            state.etag.isEmpty() && state.url.isEmpty() && state.length == 0 && state.lastModified.isEmpty());
    }

    // A range read is ordered and lies inside its total; a refused one is all -1.
    const ResumeState::ContentRange range = ResumeState::contentRange(text);
    if (range.isValid()) {
        FUZZ_CHECK(text.trimmed().startsWith("bytes "));
        FUZZ_CHECK(range.first <= range.last && (range.total == -1 || range.total > range.last));
    } else {
        FUZZ_CHECK(range.first == -1 && range.last == -1 && range.total == -1);
    }

    // The same bytes as a file.
    const std::string path = mosaiq::fuzz::WriteFile("download.st", data, size);
    ResumeState fromFile;
    FUZZ_CHECK(ResumeState::read(QString::fromStdString(path), fromFile) == parsed);
    FUZZ_CHECK(fromFile.serialize() == state.serialize());
    return 0;
}
