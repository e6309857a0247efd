/*
 * Runs a manifest through the XML writer into memory and returns the bytes.
 */
#include "ManifestText.h"

#include "CGalleryManifest.h"
#include "GalleryManifestXmlWriter.h"
#include "IORVANXMLWriter.h"

#include <gtest/gtest.h>

std::string ManifestWrittenOnString(const CGalleryManifest& manifest)
{
    IORVANXMLWriter* writer = nullptr;
    EXPECT_EQ(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer), S_OK);
    // EXPECT_EQ records a failure but does not return, so a null writer must leave here.
    if (!writer)
        return std::string();
    EXPECT_EQ(GalleryManifestXmlWriter::Write(manifest, writer), S_OK);
    // Copied out before Release gives up the writer.
    const CAtlStringA text = writer->get_output();
    writer->Release();
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}
