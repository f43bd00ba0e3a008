/*
 * Scopes form a stack: a static pointer holds the innermost, and each scope keeps its outer one.
 * Scopes must end in the reverse order of their making.
 */
#include "widgets/HelpTopicScope.h"

namespace {

CHelpTopicScope*& Innermost()
{
    static CHelpTopicScope* scope = nullptr;
    return scope;
}

}  // namespace

CHelpTopicScope::CHelpTopicScope(uint32_t context) : m_nContext(context), m_pOuter(Innermost())
{
    Innermost() = this;
}

CHelpTopicScope::~CHelpTopicScope() { Innermost() = m_pOuter; }

uint32_t CHelpTopicScope::Resolve(uint32_t context)
{
    return Innermost() != nullptr ? Innermost()->m_nContext : context;
}
