/*
 * Collects addresses, titles, checksums and a timeout from an XML document as ORVANSax reports its
 * elements. Each start call brings the element's text along, so a value is stored right there;
 * depth and the scope flags, kept in step by endElement, decide whether the element stands under
 * the right parent. Read resets those scopes but not the values, so a second document is laid over
 * the first.
 */
#include "UrlResourcesXmlHelper.h"

#include "ORVANSax.h"

#include <cwchar>
#include <cwctype>

namespace {

// Fixed digests of the Flash files known to use numeric handwriting.
const wchar_t* const DefaultChecksums[] = {
    L"3f1c1e6a0d2b4c5e8f7a9b0c1d2e3f40",
    L"7b2a9c4d6e8f0a1b3c5d7e9f1a2b3c4d",
    L"c0ffee12d4e6f8a0b2c4d6e8f0a2b4c6",
};

// An address element's text: kept when empty (the default then applies)
// or a web address; anything else leaves the earlier value.
void takeAddress(const ORVANSaxString& text, CAtlString& field, bool& present)
{
    const CAtlString value = text.value();
    if (!value.IsEmpty() && !_GetUrlResourcesXmlHelper::IsWebAddress(value))
        return;
    field = value;
    present = true;
}

void takeAddress(const ORVANSaxString& text, CAtlString& field)
{
    bool ignored = false;
    takeAddress(text, field, ignored);
}

} // namespace

// The built-in digests are there before any reading; checksums in a document add to the set and do
// not replace them.
_GetUrlResourcesXmlHelper::_GetUrlResourcesXmlHelper()
{
    for (const wchar_t* checksum : DefaultChecksums)
        checksums.insert(CAtlString(checksum));
}

bool _GetUrlResourcesXmlHelper::IsWebAddress(const CAtlString& address)
{
    const wchar_t* text = address.GetString();
    return wcsncasecmp(text, L"http://", 7) == 0 || wcsncasecmp(text, L"https://", 8) == 0;
}

void _GetUrlResourcesXmlHelper::ResetScopes()
{
    // A read that broke off midway leaves depth and flags as they stood; without this the next
    // root would not be counted at depth 1.
    depth = 0;
    inUrlResources = inTeamExtensions = inFlashNumericHandwriting = inFsoOvag = inTimeouts = false;
}

HRESULT _GetUrlResourcesXmlHelper::Read(const char* data, unsigned long length)
{
    ResetScopes();
    return ORVANSax::ReadXml(data, length, this);
}

int32_t _GetUrlResourcesXmlHelper::startElement(const ORVANSaxString&, const ORVANSaxString&,
    const ORVANSaxString& name, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
    unsigned long, unsigned long)
{
    // The count goes up before the tests here and down after those in endElement, so both see the
    // same number for an element: urlresources 1, fsoovag 2, timeouts 3, reqnettimeout 4.
    ++depth;
    if (depth == 1) {
        if (name == "urlresources") {
            // Another version fails the call before anything is stored; a root of another name is
            // no error, but leaves inUrlResources false, so everything below it is passed over.
            if (attributes.GetValue("version") != "0.1")
                return E_INVALIDARG;
            inUrlResources = true;
        }
    } else if (depth == 2 && inUrlResources) {
        if (name == "teamextensions")
            inTeamExtensions = true;
        else if (name == "onlinemarketplace")
            takeAddress(text, marketplace, hasMarketplace);
        else if (name == "ovagsearch")
            takeAddress(text, search, hasSearch);
        else if (name == "flashnumerichandwriting")
            inFlashNumericHandwriting = true;
        else if (name == "fsoovag")
            inFsoOvag = true;
    } else if (depth == 3 && inTeamExtensions) {
        if (name == "corporate") {
            takeAddress(text, corporate, hasCorporate);
        } else if (name == "corporate-title") {
            corporateTitle = text.value();
            hasCorporateTitle = true;
        } else if (name == "education") {
            takeAddress(text, education, hasEducation);
        } else if (name == "education-title") {
            educationTitle = text.value();
            hasEducationTitle = true;
        }
    } else if (depth == 3 && inFlashNumericHandwriting) {
        if (name == "checksum") {
            CAtlString checksum = text.value();
            // The defaults are lower case, so the same digest in capitals becomes one entry with
            // them.
            checksum.MakeLower();
            checksums.insert(checksum);
        }
    } else if (depth == 3 && inFsoOvag) {
        // lup and lst are handled apart below because they also carry a method attribute.
        struct Field {
            const char* name;
            CAtlString COVAGIntegration::Urls::*field;
        };
        static const Field fields[] = {
            { "upp", &COVAGIntegration::Urls::upp },
            { "mdp", &COVAGIntegration::Urls::mdp },
            { "dup", &COVAGIntegration::Urls::dup },
            { "dlr", &COVAGIntegration::Urls::dlr },
            { "ulr", &COVAGIntegration::Urls::ulr },
            { "mup", &COVAGIntegration::Urls::mup },
            { "ufp", &COVAGIntegration::Urls::ufp },
            { "fbs", &COVAGIntegration::Urls::fbs },
            { "srl", &COVAGIntegration::Urls::srl },
        };
        for (const Field& f : fields) {
            if (name == f.name)
                takeAddress(text, ovagUrls.*f.field);
        }
        if (name == "lup") {
            takeAddress(text, ovagUrls.lup);
            ovagUrls.lupMethod = attributes.GetValue("method").value();
        } else if (name == "lst") {
            takeAddress(text, ovagUrls.lst);
            ovagUrls.lstMethod = attributes.GetValue("method").value();
        } else if (name == "timeouts") {
            inTimeouts = true;
        }
    } else if (depth == 4 && inTimeouts) {
        if (name == "reqnettimeout") {
            const CAtlString value = text.value();
            // wcstol reads the leading number only: "5000ms" gives 5000, and text without a number
            // gives 0, which replaces the default.
            requestTimeout = static_cast<int32_t>(wcstol(value.GetString(), nullptr, 10));
        }
    }
    return 0;
}

int32_t _GetUrlResourcesXmlHelper::endElement(
    const ORVANSaxString&, const ORVANSaxString&, const ORVANSaxString& name, unsigned long, unsigned long)
{
    // The depth is tested with the name, so an element of the same name deeper down does not close
    // the scope.
    if (depth == 1 && name == "urlresources")
        inUrlResources = false;
    else if (depth == 2 && name == "teamextensions")
        inTeamExtensions = false;
    else if (depth == 2 && name == "flashnumerichandwriting")
        inFlashNumericHandwriting = false;
    else if (depth == 2 && name == "fsoovag")
        inFsoOvag = false;
    else if (depth == 3 && name == "timeouts")
        inTimeouts = false;
    --depth;
    return 0;
}
