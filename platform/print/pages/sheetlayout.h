// Pages per sheet: where each page the program draws goes on the sheet, turned and scaled to its
// cell, and the operators that put it there (shared by the PDF and PostScript writers).
#pragma once

#include <string>

namespace print {

// Pages of width x height points placed `per_sheet` (1, 2 or 4) to a sheet of the same paper, in
// reading order. Two: the sheet halved across its long side, each page turned a quarter
// counter-clockwise, so that the sheet turned clockwise reads as a wide page of two (on a portrait
// sheet the first page is in the bottom half, on a landscape one in the left). Four: two by two,
// row by row from the top left, upright. Each page keeps its aspect and is centred in its cell.
// Coordinates are points, y upwards.
class SheetLayout {
public:
    SheetLayout(double width, double height, int per_sheet);

    struct Placement {
        double a, b, c, d, e, f;              // the matrix from page to sheet ("a b c d e f cm")
        double left, bottom, width, height;  // where the page lies on the sheet
    };
    Placement Place(int slot) const;
    int per_sheet() const { return per_sheet_; }

    // Before the page in `slot`: the state saved, drawing kept to the page's place, its matrix.
    void Open(std::string& out, int slot) const;
    // After it: the state restored, then a thin frame around the page's place when asked.
    void Close(std::string& out, int slot, bool frame) const;

    static constexpr double kFrameWidth = 0.5;  // points

private:
    double width_, height_;
    int per_sheet_;
};

}  // namespace print
