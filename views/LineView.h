#pragma once
// What the main frame asks of a list view it shows: rebuild its lines from the database, and
// empty them when the frame goes back to the launcher. The scrolling line views implement it.
//
// RefillLines is the rebuild after a change (another desk's included): a view that keeps a
// highlight keeps it on the record it showed, never on the line number.

class ILineView {
public:
    virtual ~ILineView() = default;
    virtual void SetUpLines() = 0;
    virtual void ClearLines() = 0;
    virtual void RefillLines() { SetUpLines(); }
};
