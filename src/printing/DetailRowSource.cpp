/*
 * Defaults for DetailRowSource: no row offers further rows, so drill returns null.
 */
#include "DetailRowSource.h"

namespace karve::printing {

DetailRowSource::~DetailRowSource() = default;

bool DetailRowSource::canDrill(const QVariantList&) const {
    return false;
}

std::unique_ptr<DetailRowSource> DetailRowSource::drill(const QVariantList&) {
    return nullptr;
}

} // namespace karve::printing
