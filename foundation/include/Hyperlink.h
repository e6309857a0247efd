#pragma once

// Web address protocols: recognising the protocol an address starts with and
// completing an address typed without one.

#include "CAtlString.h"

enum tagURLPROTOCOLS {
    URL_PROTOCOL_HTTP = 0,
    URL_PROTOCOL_FILE = 1,
    URL_PROTOCOL_MAILTO = 2,
    URL_PROTOCOL_FTP = 3,
    URL_PROTOCOL_GOPHER = 4,
    URL_PROTOCOL_NNTP = 5,
    URL_PROTOCOL_TELNET = 6,
    URL_PROTOCOL_NEWS = 7,
    URL_PROTOCOL_WAIS = 8,
    URL_PROTOCOL_NONE = 9,
    URL_PROTOCOL_HTTPS = 10,
    URL_PROTOCOL_PROSPERO = 11,
};

// The protocol the address begins with, ignoring case; URL_PROTOCOL_NONE
// when none is recognised.
tagURLPROTOCOLS GetUrlProtocol(CAtlString address);

// The prefix written for a protocol ("mailto://" for mail, although "mailto:"
// is what is recognised); "http://" for anything unknown.
CAtlString GetAppropriateProtocol(tagURLPROTOCOLS code);

// A non-empty address with a recognised protocol that is more than the bare
// prefix written for it.
bool IsValidURL(const CAtlString& address);

// Trims the address, turns backslashes into "/" and puts "http://" in front
// of a web-like address without a protocol. True when the result is usable.
bool MakeValidHyperlink(CAtlString& address);
