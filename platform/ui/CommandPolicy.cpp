/*
 * Holds the one installed command policy as a static pointer that each SetCommandPolicy call
 * replaces; nothing here deletes it.
 */
#include "platform/ui/CommandPolicy.h"

namespace ui {

namespace {

const CommandPolicy*& Installed()
{
    static const CommandPolicy* policy = nullptr;
    return policy;
}

} // namespace

void SetCommandPolicy(const CommandPolicy* policy) { Installed() = policy; }

const CommandPolicy* GetCommandPolicy() { return Installed(); }

} // namespace ui
