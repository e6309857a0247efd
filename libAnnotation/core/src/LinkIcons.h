/*
 * Holds three pictures as Base64 text constants. Adjacent literals are joined by the compiler, so
 * each constant is one unbroken string despite its line breaks. The text has no data URI prefix,
 * so code that needs one must add it.
 */
#pragma once

// The 18 x 18 GIF pictures of the web export's link icons, as Base64.

namespace LinkIcons {

constexpr const char* Web
    = "R0lGODlhEgASAIEAAP///"
      "wAAAB5ayAAAACH5BAEAAAAALAAAAAASABIAQAhfAAMIHEiwIEEAAAQoXMhQIUKBCCNKnPgwgESHAhA6jAhRY8SMHzlapEiyYkiPJwF"
      "0BInyZMeLCym+LDlxpsaYNUcmTLnTZM+WKFdenAjyJUuWP2divCnRJs2KBqMSDAgAOw==";
constexpr const char* File
    = "R0lGODlhEgASAIEAAP///"
      "wAAAACCPAAAACH5BAEAAAAALAAAAAASABIAQAhdAAMIHEiwIEEACAUAEMCwoUKFAAQinEixIkKJCS1mvBhgIkSNEDEudNiwosiPFkN"
      "23AiSo0eNG0XCNLlyYcuJJ2eqfAlzJ8uULjOSZGgzYk2UFX2OHFrSqMGnBAMCADs=";
constexpr const char* Page
    = "R0lGODlhEgASAIEAAP///"
      "wAAAMh4AAAAACH5BAEAAAAALAAAAAASABIAQAhcAAMIHEiwIEEACAUgXLhQIUKBDCNKBAAx4UQADikGaIhRgEeODzdenFgRY0ePHzO"
      "WzBhRpciTKGMuLDmS4cqYOGe+ZMnQJUiJPi3iVBjU5MSiPH/SrBnSoFOCAQEAOw==";

} // namespace LinkIcons
