// The detail window on a long detail: time from the activation of a figure
// to the first rows painted, rows read by then, and the process's peak
// memory after reading every row (scrolling to the end), sorting and both
// exports; then the same detail read on a thread of its own (the way the
// statement window opens one): time to the first rows painted, and a sort
// that reads the rest there.
//   bench_detail_window [ROWS] [ROUNDS]
#include "DetailExport.h"
#include "DetailTableModel.h"
#include "DetailWindow.h"
#include "PeakMemory.h"
#include "Spread.h"
#include "SyntheticDetailSource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

using namespace karve;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    QWidget owner;
    owner.resize(1000, 700);
    owner.show();
    QCoreApplication::processEvents();
    std::printf("rows %d, rounds %d; peak before any detail %.1f MB\n", rows, rounds,
                bench::peakMb());

    QList<double> firstRows;
    QList<double> readAtFirst;
    printing::DetailWindow* window = nullptr;
    host::SyntheticDetailSource* source = nullptr;
    for (int round = 0; round < rounds; ++round) {
        if (window)
            delete window;
        QElapsedTimer timer;
        timer.start();
        // The activation: the opener makes the source and opens the window.
        auto made =
            std::make_unique<host::SyntheticDetailSource>(QStringLiteral("sales:group=10"), rows);
        source = made.get();
        window = printing::DetailWindow::open(std::move(made), 1, &owner);
        window->grid()->viewport()->repaint();
        QCoreApplication::processEvents();
        firstRows << timer.nsecsElapsed() / 1e6;
        readAtFirst << source->served();
    }
    std::printf("first rows painted: %s ms; rows read by then: %s\n",
                qPrintable(bench::Spread::of(firstRows).text(1)),
                qPrintable(bench::Spread::of(readAtFirst).text(0)));

    QElapsedTimer step;
    step.start();
    QTableView* grid = window->grid();
    while (window->model().canFetchMore(QModelIndex())) {
        grid->scrollToBottom();
        QCoreApplication::processEvents();
    }
    std::printf("scrolled to the end: %.0f ms, %d rows, peak %.1f MB\n", step.nsecsElapsed() / 1e6,
                window->model().rowCount(), bench::peakMb());
    step.restart();
    grid->horizontalHeader()->setSortIndicator(host::SyntheticDetailSource::kValueColumn,
                                               Qt::DescendingOrder);
    QCoreApplication::processEvents();
    std::printf("sorted by value: %.0f ms, peak %.1f MB\n", step.nsecsElapsed() / 1e6,
                bench::peakMb());
    QTemporaryDir dir;
    step.restart();
    printing::DetailExport::toWorkbook(window->model(), dir.filePath(QStringLiteral("d.xlsx")),
                                       QStringLiteral("Total"));
    std::printf("workbook: %.0f ms, peak %.1f MB\n", step.nsecsElapsed() / 1e6, bench::peakMb());
    step.restart();
    printing::DetailExport::toCsv(window->model(), dir.filePath(QStringLiteral("d.csv")));
    std::printf("csv: %.0f ms, peak %.1f MB\n", step.nsecsElapsed() / 1e6, bench::peakMb());

    // Export straight from a fresh window: rows read as the file is written.
    delete window;
    auto fresh = std::make_unique<host::SyntheticDetailSource>(QStringLiteral("sales"), rows);
    window = printing::DetailWindow::open(std::move(fresh), 1, &owner);
    step.restart();
    printing::DetailExport::toWorkbook(window->model(), dir.filePath(QStringLiteral("e.xlsx")),
                                       QStringLiteral("Total"));
    std::printf("workbook from a fresh window: %.0f ms, peak %.1f MB\n", step.nsecsElapsed() / 1e6,
                bench::peakMb());
    delete window;

    QList<double> background;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        window = printing::DetailWindow::openInBackground(
            [rows] {
                return std::make_unique<host::SyntheticDetailSource>(
                    QStringLiteral("sales:group=10"), rows);
            },
            1, &owner);
        while (window->opening())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window->grid()->viewport()->repaint();
        QCoreApplication::processEvents();
        background << timer.nsecsElapsed() / 1e6;
        if (round + 1 < rounds)
            delete window;
    }
    std::printf("read in the background, first rows painted: %s ms\n",
                qPrintable(bench::Spread::of(background).text(1)));
    step.restart();
    bool sorted = false;
    QObject::connect(&window->model(), &printing::DetailTableModel::sorted, [&] { sorted = true; });
    window->grid()->horizontalHeader()->setSortIndicator(host::SyntheticDetailSource::kValueColumn,
                                                         Qt::DescendingOrder);
    while (!sorted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("read in the background, sorted by value: %.0f ms, peak %.1f MB\n",
                step.nsecsElapsed() / 1e6, bench::peakMb());
    delete window;
    return 0;
}
