#pragma once

// Slots of the objects a workflow command builds, in the order it builds
// them; the console and the wizard commands share them.
namespace {
enum { Context, Configuration, Controller, Writer, Downloader, Proxy };
}
