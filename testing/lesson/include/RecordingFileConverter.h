#pragma once

// The host's outside converter for tests: records every call and writes a
// target only for the source extensions the test names (lower case, with
// the dot); any other conversion fails.

#include "IFileConverter.h"

#include <set>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingFileConverter : public IFileConverter {
public:
    // "convert <source name> -> <target name>", "unsupported", "unable" and
    // "progress", in the order called.
    std::vector<std::string> calls;
    std::set<std::string> converts;

    bool ConvertFile(const COrvanFilePath& source, const COrvanFilePath& target) override;
    void ShowUnsupportedConversionDialog() override;
    void ShowUnableToDownloadDialog() override;
    bool ConvertFileWithProgress(const COrvanFilePath& source, const COrvanFilePath& target,
        const CAtlString& text, ILoadSaveProgressNotify* progress) override;
};

} // namespace mosaiq::test
