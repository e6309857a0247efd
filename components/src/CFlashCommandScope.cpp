/*
 * Lets a delegate recognise that the same event was already passed on within one command. Scopes
 * form a stack per thread, linked through m_outer, and FirstPass asks the innermost one about the
 * combination of delegate, flash id and event name.
 */
#include "CFlashCommandScope.h"

#include <new>

namespace {

thread_local CFlashCommandScope* FlashCommandScopeInnermost = nullptr;

} // namespace

CFlashCommandScope::CFlashCommandScope()
    : m_outer(FlashCommandScopeInnermost)
{
    FlashCommandScopeInnermost = this;
}

CFlashCommandScope::~CFlashCommandScope()
{
    FlashCommandScopeInnermost = m_outer;
}

bool CFlashCommandScope::FirstPass(const void* delegate, int flashId, const CAtlString& eventName)
{
    CFlashCommandScope* scope = FlashCommandScopeInnermost;
    // Outside a scope nothing is remembered, so each call counts as a first pass.
    if (!scope)
        return true;
    for (const Pass& pass : scope->m_passes) {
        if (pass.delegate == delegate && pass.flashId == flashId && pass.eventName == eventName)
            return false;
    }
    try {
        scope->m_passes.push_back(Pass { delegate, flashId, eventName });
    } catch (const std::bad_alloc&) {
        // Unremembered, a later pass repeats it: more work, the same result.
    }
    return true;
}
