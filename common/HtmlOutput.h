#pragma once
// The fixed parts of the plain HTML pages saved from lists: the page frame and the table cell,
// and the escape that makes a Windows-1252 text safe to put between tags. The frame and the cell
// write their texts as they are: callers escape what came from the user.

#include <cstdio>
#include <string>

// "<HTML>", "<HEAD>", "<TITLE>title</TITLE>", "</HEAD>", "<BODY>", one per line.
void WriteHtmlHead(std::FILE* file, const std::string& title);
// "</BODY>", "</HTML>", one per line.
void WriteHtmlTail(std::FILE* file);
// "<TD>text</TD>" with trailing white space removed; "<TD>&nbsp;</TD>" when nothing is left.
std::string FormatHtmlCell(const std::string& text);
// The text with "&", "<" and ">" as entities and every byte above 127 as the numeric reference
// of its character, so that the page is plain ASCII whatever the browser takes it for.
std::string EscapeHtml(const std::string& text);
