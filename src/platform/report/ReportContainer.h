#pragma once

#include "ReportComponent.h"

#include <memory>
#include <vector>

namespace karve {

class ReportBand;

// Owns the components of a band or a region.
class ReportContainer {
public:
    ReportContainer() = default;
    virtual ~ReportContainer();
    ReportContainer(const ReportContainer&) = delete;
    ReportContainer& operator=(const ReportContainer&) = delete;

    template <class T> T* add(const QString& name) {
        auto owned = std::make_unique<T>(name);
        T* raw = owned.get();
        adopt(std::move(owned));
        return raw;
    }
    ReportComponent* adopt(std::unique_ptr<ReportComponent> component);

    const std::vector<std::unique_ptr<ReportComponent>>& components() const { return m_components; }

    // Searches this container, its regions and its sub-reports.
    ReportComponent* findComponent(const QString& name) const;
    ReportBand* findBand(const QString& name) const;

private:
    std::vector<std::unique_ptr<ReportComponent>> m_components;
};

} // namespace karve
