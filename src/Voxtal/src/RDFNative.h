#pragma once

// Inside the library only: the Redland types behind the opaque handles of
// the public RDF headers, and the shared parts of parsing.

#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"

#include <librdf.h>
#include <string>

namespace Voxtal::RdfNative {

inline librdf_node* ToRedland(RDF::NativeTerm* term)
{
    return reinterpret_cast<librdf_node*>(term);
}
inline RDF::NativeTerm* FromRedland(librdf_node* node)
{
    return reinterpret_cast<RDF::NativeTerm*>(node);
}
inline librdf_statement* ToRedland(RDF::NativeStatement* s)
{
    return reinterpret_cast<librdf_statement*>(s);
}
inline RDF::NativeStatement* FromRedland(librdf_statement* s)
{
    return reinterpret_cast<RDF::NativeStatement*>(s);
}

// UTF-8 of a text; empty for null.
std::string Utf8(const char16_t* text);
StringBuffer FromUtf8(const unsigned char* text);
// The text of a URI, remembered per URI; caller holds worldMutex.
StringBuffer UriText(librdf_uri* uri);
// Drops the remembered texts; before the world goes.
void ForgetUriTexts();

// Errors Redland has logged so far; read and reset under worldMutex.
int& LoggedErrors();

// The base URI of RDF/XML parsed from text.
inline constexpr const char* BaseUri = "http://orvan.example/2008/voxtal/baseUri/";

// A parser for RDF/XML from outside: it fetches nothing from the network
// or the file system and loads no external entity. Null when those options
// cannot be set, so that input is never parsed without them. Caller holds
// worldMutex and frees the parser.
librdf_parser* NewSafeParser();

// Parses RDF/XML bytes into a statement stream (null on failure) with the
// given base URI (BaseUri when null). Caller holds worldMutex; the parser
// must live as long as the stream.
librdf_stream* ParseBytes(librdf_parser* parser, const unsigned char* bytes, size_t length, const char* base);

// The same straight into a model; false when the bytes are refused or the
// parser fails. Part of a failed document may be in the model.
bool ParseBytesIntoModel(
    librdf_parser* parser, const unsigned char* bytes, size_t length, const char* base, librdf_model* model);

} // namespace Voxtal::RdfNative
