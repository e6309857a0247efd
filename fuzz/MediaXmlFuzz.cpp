// One page element read with the media library's objects (raster images,
// metafiles, download placeholders, the document camera, URL objects, HTML
// widgets with a host hook that accepts every folder, learning objects,
// Flash movies, videos and panels with the placeholder container) on a test working
// set holding "movie.swf" and "clip.flv", as a page from outside would be: the object that reads is drawn
// into a 64 x 64 picture (plain and as a thumbnail) and written in the current, web-export and crash-recovery
// flavours. Every text written is empty or well-formed XML, and nothing the object made is left in the
// private temporary folder once it is gone. The bytes also go to a panel's vote reader, whose page form must
// stay well-formed.

#include "CAnnotationManipulator.h"
#include "COrvanDirectoryPath.h"
#include "CWidgetRedirectHandler.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationFlashPanel.h"
#include "FuzzSupport.h"
#include "GXGraphicsContext.h"
#include "IAnnotation4Base.h"
#include "IORVANXMLWriter.h"
#include "NSPluginHostCtrlImpl.h"
#include "RecordingWidgetRedirectHandler.h"
#include "RegisterFlashAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "TestWorkingSet.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <boost/shared_ptr.hpp>
#include <string>
#include <tinyxml.h>

namespace {

int MediaXmlPrivateFiles()
{
    const COrvanDirectoryPath folder = COrvanDirectoryPath::GetTempFileDirectoryPath();
    if (folder.IsEmptyPath())
        return 0;
    return QDir(QString::fromStdWString(folder.GetDirectoryPathString().GetString()))
        .entryList(QDir::Files)
        .size();
}

void MediaXmlDraw(IAnnotation4Base* object, bool thumbnail)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    boost::shared_ptr<GXGraphicsContext> context(new GXGraphicsContext(painter));
    object->DrawAnnotation(context, RectF(0, 0, 64, 64), thumbnail, 1.0f);
}

void MediaXmlWrite(IAnnotation4Base* object, XSAVE flavour)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p)) || !writer)
        return;
    object->SaveToXML(flavour, writer, -1);
    const CAtlStringA text = writer->get_output();
    // Some objects write nothing in some flavours.
    if (text.IsEmpty())
        return;
    TiXmlDocument document;
    document.Parse(text.GetString());
    FUZZ_CHECK(!document.Error());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    static const bool registered = [] {
        RegisterMediaAnnotations();
        RegisterFlashAnnotations();
        // No player: Flash objects get the placeholder container.
        NSPluginHostCtrlImpl::SetCandidatePaths({ QStringLiteral("/nonexistent/libflashplayer.so") });
        // Widgets load and navigate only where the host accepts them.
        static mosaiq::test::RecordingWidgetRedirectHandler hook;
        hook.SetAccepted(true);
        hook.SetUrl(L"https://orvan.example/widget/");
        CAnnotationManipulator::GetWidgetRedirectHandler()->SetRedirectHandler(&hook);
        return true;
    }();
    (void)registered;

    const std::string text(reinterpret_cast<const char*>(data), size);
    const int before = MediaXmlPrivateFiles();
    {
        mosaiq::test::TestWorkingSet workingSet;
        // A 200 x 100 movie header and a video for the Flash objects.
        static const QByteArray movie
            = QByteArray::fromHex("4657530a24000000780001f4000003e800001801004302ff000040004000400040000000");
        workingSet.AddFile(CAtlString(L"movie.swf"), movie);
        workingSet.AddFile(CAtlString(L"clip.flv"), QByteArray("FLV\x01", 4));
        IAnnotation4Base* object = nullptr;
        if (CXMLAnnotationHelper::CreateAnnotationFromXMLText(text.c_str(), &workingSet, &object, false)
                == S_OK
            && object) {
            MediaXmlDraw(object, false);
            MediaXmlDraw(object, true);
            for (XSAVE flavour : { XSAVE_DEFAULT, XSAVE_WEBEXPORT, XSAVE_RECOVERY })
                MediaXmlWrite(object, flavour);
            object->GoingOutOfScope();
            object->Release();
        }
    }
    // The same bytes as a stored panel's vote part.
    {
        TiXmlDocument document;
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (!document.Error() && document.RootElement()) {
            mosaiq::test::TestWorkingSet workingSet;
            CComPtr<IAnnotation4Base> panel = CoAnnotationFlashPanel::CreateInstance(&workingSet);
            auto* vote = static_cast<CoAnnotationFlashPanel*>(panel.p);
            vote->LoadVoteXML(document.RootElement());
            MediaXmlWrite(panel, XSAVE_DEFAULT);
            panel->GoingOutOfScope();
        }
    }
    FUZZ_CHECK(MediaXmlPrivateFiles() <= before);
    return 0;
}
