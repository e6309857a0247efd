/*
 * Answers the instance with fixed values and keeps rectangles, commands and the number of
 * initializations for the test to read.
 */
#pragma once

#include "IFlashParent.h"

#include <string>
#include <utility>
#include <vector>

// A container that records what its plug-in instance handed it.
class RecordingFlashParent : public IFlashParent {
public:
    void InvalidateFlash(tagRECT& rect) override { invalidated.push_back(rect); }
    void FSCommandHandler(const CAtlStringA& command, const CAtlStringA& arguments) override
    {
        // Copied into strings of its own, so the record does not depend on the arguments after the
        // call.
        commands.emplace_back(command.GetString(), arguments.GetString());
    }
    int GetEnhancedFlashID() override { return 7; }
    void InitializeEnhancedFlash() override { ++initialized; }
    void blockFlashListeners() override { }
    void unblockFlashListeners() override { }
    bool isTransparent() override { return transparent; }
    // The arguments are dropped and the answer is always 1.
    HRESULT SetVariable(int, CAtlString, CAtlString) override { return 1; }

    std::vector<tagRECT> invalidated;
    std::vector<std::pair<std::string, std::string>> commands;
    int initialized = 0;
    bool transparent = false;
};
