#pragma once
// The program's printers. A printer is named by its device string: the print system's printer
// name, "PDF file" (always there), or "DEFAULT" for whatever the program's default printer is.
// The default printer is the program's own (kept in its settings); the print system's default is
// never changed.

#include <string>
#include <vector>

namespace ui { class PrinterDC; }

// The device string of the program's default printer; "" until one is chosen.
std::string GetDefaultPrinter();
// Makes the printer the program's default; "DEFAULT" and "" change nothing.
void SetDefaultPrinter(const std::string& device);
// Appends "System default printer" / "DEFAULT", then every printer (its name, and its device
// string). Returns how many printers it appended, the default entry not counted.
int ListPrinters(std::vector<std::string>& names, std::vector<std::string>& devices);
// Runs the printer selection dialog; on OK returns the chosen device string (made the default
// first when makeDefault is 1), otherwise "".
std::string SelectPrinter(int makeDefault);

// Every print of the program opens its printer and starts its document through these two, so a
// print that cannot go ahead is never silent. OpenPrinter opens `device` ("" or "DEFAULT": the
// program's default printer) on `dc`; false when there is no such printer, the clerk told.
bool OpenPrinter(ui::PrinterDC& dc, const std::string& device);
// Starts the document on the open `dc`; false when it did not start: the clerk told, unless the
// clerk cancelled the PDF file dialog or the file was refused (the door told).
bool StartDocument(ui::PrinterDC& dc, const std::string& documentName);
