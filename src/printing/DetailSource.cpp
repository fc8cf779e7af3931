/*
 * Defaults for DetailSource: open and interrupt do nothing, and no row can be drilled, so drill
 * returns null.
 */
#include "DetailSource.h"

namespace karve::printing {

DetailSource::~DetailSource() = default;

void DetailSource::open() {}

void DetailSource::interrupt() {}

bool DetailSource::canDrill(const QVariantList&) const {
    return false;
}

std::unique_ptr<DetailSource> DetailSource::drill(const QVariantList&) {
    return nullptr;
}

} // namespace karve::printing
