#pragma once

#include <QByteArray>
#include <sqlite3.h>

namespace karve::standin {

// Fills an empty stand-in database with a small, realistic data set in
// Portuguese: two companies (the second a branch of the first) and the twelve
// months up to asOf. The same asOf always gives the same rows.
class DemoDataGenerator {
public:
    static void generate(sqlite3* db, double asOf);
    // A small 24-bit Windows bitmap (BMP file) used as a company logo.
    static QByteArray logoBitmap(int width, int height, quint32 seed);
};

} // namespace karve::standin
