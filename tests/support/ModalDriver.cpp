/*
 * Connects a one-shot slot to a form's shown signal that activates the form, runs the driver, then
 * cancels the form if it is still visible.
 */
#include "ModalDriver.h"

#include "Form.h"

#include <QTest>

namespace karve::test {

void ModalDriver::whenShown(karve::ui::Form* form, std::function<void()> driver) {
    QObject::connect(
        form, &karve::ui::Form::shown, form,
        [form, driver = std::move(driver)] {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            driver();
            // Checked after the driver returns, even when a failed check inside the driver
            // returned early.
            if (form->isVisible())
                form->setModalResult(karve::ui::ModalResult::Cancel);
        },
        Qt::SingleShotConnection);
}

} // namespace karve::test
