#pragma once
// The lines of a list view as it shows them, the header first.

#include <string>
#include <vector>

#include "views/ScrollBase.h"

inline std::vector<std::string> ViewLines(CScrollBase& view)
{
    std::vector<std::string> out;
    for (int i = view.m_bHeader ? -1 : 0; i < view.m_nMaxLines; ++i) {
        char mark = 0, status = 0;
        std::string text;
        view.GetLine(i, mark, status, text);
        out.push_back(text);
    }
    return out;
}
