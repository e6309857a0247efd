/*
 * Answers the page objects' requests for icons and pictures without real artwork. The drawing
 * methods share one private helper that logs the method's name and rectangle and then fills that
 * rectangle, so a test can check the call list and the pixels against each other. Picture getters
 * hand back what the test stored beforehand, which may be an empty pointer. Names, cursor numbers
 * and message codes go to lists of their own, since a Call has room only for a name and a
 * rectangle.
 */
#pragma once

// An icon provider of the tests of every page-object library: it records
// every call and fills each rectangle it is given with one known colour, so
// pictures show where the library asked for an icon or a button.

#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "IAnnotationResource.h"

#include <boost/make_shared.hpp>
#include <map>
#include <string>
#include <vector>

class RecordingResource : public IAnnotationResource {
public:
    // The top byte is full alpha, so the fill covers what was there instead of blending with it,
    // and a covered pixel reads back as exactly this value.
    static constexpr uint32_t IconColour = 0xFF12AB34;

    // Calls that come without a rectangle store an empty one. GetPageNumberForLink uses the
    // rectangle to carry its index instead.
    struct Call {
        std::string name;
        RectF rect;
    };

    // With the defaults each page link resolves to page 7. Pass another result code to try out the
    // library's handling of a link that has no page.
    explicit RecordingResource(HRESULT pageAnswer = S_OK, long page = 7)
        : m_pageAnswer(pageAnswer)
        , m_page(page)
    {
    }

    HRESULT DrawTag(const CAtlString&, const Context& gc, const RectF& rect, float, float) override
    {
        return draw("DrawTag", gc, rect);
    }
    HRESULT DrawWebLinkIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawWebLinkIcon", gc, rect);
    }
    HRESULT DrawPageLinkIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawPageLinkIcon", gc, rect);
    }
    HRESULT DrawFileLinkIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawFileLinkIcon", gc, rect);
    }
    HRESULT DrawSoundIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawSoundIcon", gc, rect);
    }
    HRESULT DrawLockIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawLockIcon", gc, rect);
    }
    HRESULT DrawClonerIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawClonerIcon", gc, rect);
    }
    HRESULT DrawDisguiseIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawDisguiseIcon", gc, rect);
    }
    HRESULT GetPageNumberForLink(const CAtlString&, long index, long* page) override
    {
        // The index travels as the rectangle's first value: index 3 is logged as RectF(3, 0, 0,
        // 0).
        m_calls.push_back({ "GetPageNumberForLink", RectF(float(index), 0, 0, 0) });
        // Only an exact S_OK writes the number. With any other answer, S_FALSE included, the
        // caller's variable keeps its old value, and a null page is accepted.
        if (m_pageAnswer == S_OK && page)
            *page = m_page;
        return m_pageAnswer;
    }
    HRESULT DrawInformationIcon(const Context& gc, const RectF& rect) override
    {
        return draw("DrawInformationIcon", gc, rect);
    }
    HRESULT SetToolCursor(int cursor) override
    {
        // Goes to its own list and not to m_calls, so count("SetToolCursor") stays 0; look at
        // cursors() instead.
        m_cursors.push_back(cursor);
        return S_OK;
    }
    // Answers an empty pointer and leaves no entry in m_calls.
    boost::shared_ptr<GXImage> GetFlipButtonImage() override { return {}; }
    HRESULT DrawDisconnectButton(const Context& gc, const RectF& rect) override
    {
        return draw("DrawDisconnectButton", gc, rect);
    }

    boost::shared_ptr<GXImage> GetImage(const CAtlString& name) override
    {
        m_calls.push_back({ "GetImage", RectF() });
        m_imageNames.push_back(name);
        // A picture set by name wins over the painted one. The test is for the entry, not for its
        // content, so a name set to an empty pointer answers empty even after paintImages.
        const auto found = m_images.find(name);
        if (found != m_images.end())
            return found->second;
        if (!m_paintImages)
            return {};
        // A picture of one colour that tells which name was asked for.
        boost::shared_ptr<GXImage> picture;
        {
            // Painted anew on each request and not put into m_images, so two requests for one name
            // give two separate pictures of the same colour.
            GXBackingStore store(m_imageSide, m_imageSide, false);
            store.Clear(Color(ImageColour(name)));
            picture = store.Detach();
        }
        return picture;
    }
    boost::shared_ptr<GXImage> GetDownloadPlaceholderImage() override
    {
        m_calls.push_back({ "GetDownloadPlaceholderImage", RectF() });
        return m_downloadPlaceholder;
    }
    // The opaque colour the pictures of a name are painted in.
    static uint32_t ImageColour(const CAtlString& name)
    {
        // An FNV-1a hash taken over whole characters, not bytes. The unsigned product wraps by
        // design, so a name gets the same colour in every run.
        uint32_t hash = 2166136261u;
        for (int i = 0; i < name.GetLength(); ++i)
            hash = (hash ^ uint32_t(name[i])) * 16777619u;
        // The hash's top byte gives way to full alpha: 0x811C9DC5 becomes 0xFF1C9DC5. Names whose
        // hashes differ only in that byte share a colour.
        return 0xFF000000u | (hash & 0x00FFFFFFu);
    }
    // Unknown names get a side x side picture of their colour.
    void paintImages(int side)
    {
        m_paintImages = true;
        m_imageSide = side;
    }
    // The names GetImage was asked for, in order.
    const std::vector<CAtlString>& imageNames() const { return m_imageNames; }
    boost::shared_ptr<GXImage> GetLearningObjectImage() override
    {
        m_calls.push_back({ "GetLearningObjectImage", RectF() });
        return m_learningObjectImage;
    }
    void DrawLearningObjectMark(const Context& gc, RectF rect) override
    {
        // The interface returns nothing here, so the result of the fill is dropped.
        draw("DrawLearningObjectMark", gc, rect);
    }
    void OnGraphViewChanged() override { m_calls.push_back({ "OnGraphViewChanged", RectF() }); }
    boost::shared_ptr<GXBitmap> GetGenericFlashBitmap() override
    {
        m_calls.push_back({ "GetGenericFlashBitmap", RectF() });
        return m_genericFlash;
    }
    void ShowFlashPlayerMessage(int code) override
    {
        m_calls.push_back({ "ShowFlashPlayerMessage", RectF() });
        m_playerMessages.push_back(code);
    }
    boost::shared_ptr<GXImage> GetFlashPlaceholderBitmap() override
    {
        m_calls.push_back({ "GetFlashPlaceholderBitmap", RectF() });
        return m_flashPlaceholder;
    }
    boost::shared_ptr<GXBitmap> GetVoxtalFlashBitmap() override
    {
        m_calls.push_back({ "GetVoxtalFlashBitmap", RectF() });
        // The same bitmap as GetGenericFlashBitmap answers; only the logged name tells which of
        // the two was asked for.
        return m_genericFlash;
    }
    // How often the named operation was called.
    int count(const std::string& name) const
    {
        int n = 0;
        // The comparison adds 1 or 0. It is exact, so "GetImage" does not count
        // "GetDownloadPlaceholderImage".
        for (const Call& call : m_calls)
            n += call.name == name;
        return n;
    }

    // The pictures GetImage answers by name.
    void setImage(const CAtlString& name, const boost::shared_ptr<GXImage>& image) { m_images[name] = image; }

    // The picture GetDownloadPlaceholderImage answers.
    void setDownloadPlaceholderImage(const boost::shared_ptr<GXImage>& image)
    {
        m_downloadPlaceholder = image;
    }
    // The Flash pictures the provider answers.
    void setFlashPictures(
        const boost::shared_ptr<GXBitmap>& generic, const boost::shared_ptr<GXImage>& placeholder)
    {
        m_genericFlash = generic;
        m_flashPlaceholder = placeholder;
    }
    // The codes of the player messages shown, in order.
    const std::vector<int>& playerMessages() const { return m_playerMessages; }

    // The picture GetLearningObjectImage answers.
    void setLearningObjectImage(const boost::shared_ptr<GXImage>& image) { m_learningObjectImage = image; }

    const std::vector<Call>& calls() const { return m_calls; }
    // The cursor numbers asked for, in order.
    std::vector<int>& cursors() { return m_cursors; }

private:
    HRESULT draw(const char* name, const Context& gc, const RectF& rect)
    {
        // Logged before the fill, so the call is on record even when the fill fails and its error
        // goes back to the library.
        m_calls.push_back({ name, rect });
        GXSolidBrush brush { Color(IconColour) };
        return gc->FillRectangle(&brush, rect);
    }

    HRESULT m_pageAnswer;
    long m_page;
    std::vector<Call> m_calls;
    // cursors() hands this out for writing, so a test can clear it between steps; the other lists
    // are read only from outside.
    std::vector<int> m_cursors;
    std::vector<int> m_playerMessages;
    boost::shared_ptr<GXBitmap> m_genericFlash;
    boost::shared_ptr<GXImage> m_flashPlaceholder;
    std::map<CAtlString, boost::shared_ptr<GXImage>> m_images;
    boost::shared_ptr<GXImage> m_downloadPlaceholder;
    std::vector<CAtlString> m_imageNames;
    bool m_paintImages = false;
    // Has an effect only after paintImages, which replaces it with the side it is given.
    int m_imageSide = 16;
    boost::shared_ptr<GXImage> m_learningObjectImage;
};
