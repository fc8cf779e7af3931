#include "DetailSource.h"

namespace karve::printing {

DetailSource::~DetailSource() = default;

bool DetailSource::canDrill(const QVariantList&) const {
    return false;
}

std::unique_ptr<DetailSource> DetailSource::drill(const QVariantList&) {
    return nullptr;
}

} // namespace karve::printing
