#pragma once

#include "ReportComponent.h"

#include <QImage>

namespace karve {

// A picture in a box: stretched to the box (default) or at its own size,
// optionally keeping its proportions; centred in the box when not stretched.
class ReportImage : public ReportComponent {
public:
    explicit ReportImage(const QString& name);

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture) { m_picture = picture; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    bool maintainAspectRatio() const { return m_keepAspect; }
    void setMaintainAspectRatio(bool keep) { m_keepAspect = keep; }
    bool center() const { return m_center; }
    void setCenter(bool center) { m_center = center; }

private:
    QImage m_picture;
    bool m_stretch = true;
    bool m_keepAspect = false;
    bool m_center = true;
};

} // namespace karve
