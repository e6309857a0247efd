#pragma once

// The values of "onlinemarketplace.xml". Each element counts only at its
// depth under its parent; a later element replaces an earlier value.

#include "COVAGIntegration.h"
#include "ORVANSaxContentHandler.h"
#include "WinTypes.h"

#include <cstdint>
#include <set>

class _GetUrlResourcesXmlHelper : public ORVANSaxContentHandler {
public:
    _GetUrlResourcesXmlHelper();

    int32_t startElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length) override;
    int32_t endElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, unsigned long position, unsigned long length) override;

    // Reads a whole document into these values; the scopes start afresh.
    HRESULT Read(const char* data, unsigned long length);

    // Whether an address may be taken from the file: http or https only,
    // since the gallery opens these addresses.
    static bool IsWebAddress(const CAtlString& address);

    int64_t depth = 0;
    bool inUrlResources = false;
    bool inTeamExtensions = false;
    bool inFlashNumericHandwriting = false;
    bool inFsoOvag = false;
    bool inTimeouts = false;

    bool hasCorporate = false;
    bool hasEducation = false;
    bool hasMarketplace = false;
    bool hasSearch = false;
    bool hasCorporateTitle = false;
    bool hasEducationTitle = false;

    CAtlString corporate;
    CAtlString education;
    CAtlString marketplace;
    CAtlString search;
    CAtlString corporateTitle;
    CAtlString educationTitle;
    COVAGIntegration::Urls ovagUrls;
    int32_t requestTimeout = 36000000;
    std::set<CAtlString> checksums;

private:
    void ResetScopes();
};
