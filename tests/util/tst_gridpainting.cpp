/*
 * Checks the helpers that give table grids their look: BGR integer colours, banded gradients along
 * either axis, header cells, and a GridStyle applied to a live QTableView. The helper tests paint
 * into an RGB32 image prefilled with a sentinel colour. They then read single pixels back to see
 * which band, line or caption covered them and that nothing spilled outside the rectangle. The
 * view tests show a real window, wait until it is exposed and grab header or viewport pixels,
 * which is why this program uses QTEST_MAIN rather than the GUI-less main.
 */
#include "util/ui/Gradient.h"
#include "util/ui/GridPainters.h"
#include "util/ui/GridStyle.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// A colour these painters do not produce here, so a pixel still holding it was never painted.
const QRgb Untouched = qRgb(1, 2, 3);

QImage canvas(int w, int h)
{
    // Format_RGB32 carries no alpha, so pixel() returns opaque values that compare directly with
    // qRgb results.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Untouched);
    return image;
}

} // namespace

class TestGridPainting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bgrColours()
    {
        // The integer's low byte becomes red and its high byte blue: 0xFFDDC4 gives red 0xC4,
        // green 0xDD, blue 0xFF.
        QCOMPARE(colorFromBgr(0xFFDDC4), QColor(0xC4, 0xDD, 0xFF));
        QCOMPARE(colorFromBgr(0xF0CAA6), QColor(0xA6, 0xCA, 0xF0));
        QVERIFY(!colorFromBgr(NoBgrColor).isValid());
    }

    // Each pixel line along the gradient shows the colour of the last band drawn over
    // it; bands are one pixel longer than their size, so the next band overlaps.
    void bands_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QList<int>>("bandOfLine"); // index of the band seen on each line
        // Size 2: bands start at 0, 2, 4, 6 and are 3 long.
        QTest::newRow("even bands") << QRect(0, 0, 5, 8) << false << 4 << QList<int>{0, 0, 1, 1, 2, 2, 3, 3};
        // Size 2.5: starts round to 0, 2, 5, 8 (half-way to even), 3 long.
        QTest::newRow("fractional bands")
                << QRect(0, 0, 5, 10) << false << 4 << QList<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3};
        QTest::newRow("across the width")
                << QRect(0, 0, 8, 3) << true << 4 << QList<int>{0, 0, 1, 1, 2, 2, 3, 3};
        QTest::newRow("offset rectangle")
                << QRect(3, 5, 4, 8) << false << 4 << QList<int>{0, 0, 1, 1, 2, 2, 3, 3};
        QTest::newRow("zero steps count as one")
                << QRect(0, 0, 4, 6) << false << 0 << QList<int>{0, 0, 0, 0, 0, 0};
    }
    void bands()
    {
        QFETCH(QRect, rect);
        QFETCH(bool, horizontal);
        QFETCH(int, steps);
        QFETCH(QList<int>, bandOfLine);
        const QColor from(0, 0, 0);
        const QColor to(255, 100, 10);
        // Leaves two spare pixels to the right and below. For QRect(0, 0, 5, 8), right() is 4 and
        // bottom() is 7, so the image is 7 by 10 and column 5 and row 8 lie just outside.
        QImage image = canvas(rect.right() + 3, rect.bottom() + 3);
        {
            // The painter is scoped so that it ends before the image is read.
            QPainter painter(&image);
            paintGradient(painter, from, to, horizontal, rect, steps);
        }
        // Matches the zero-steps row: a steps of 0 is treated as one band, so every line expects
        // band 0, the from colour.
        const int n = qMax(steps, 1);
        // Channel values as the bands compute them: from + i * (to - from) / steps,
        // rounded half-way to even (7.5 -> 8, 2.5 -> 2, 63.75 -> 64).
        const auto expected = [n](int i) {
            // std::nearbyint rounds ties to even under the default rounding mode, and qRound then
            // only converts an already whole value. For band 3 of 4 towards red 255 this gives
            // 191.25, which becomes 191.
            const auto ch = [&](int a, int b) { return a + qRound(std::nearbyint(double(i) * (b - a) / n)); };
            return qRgb(ch(0, 255), ch(0, 100), ch(0, 10));
        };
        for (int line = 0; line < bandOfLine.size(); ++line) {
            // Samples the middle of the rectangle across the gradient, one pixel per line along
            // it, starting at the rectangle's own left or top so that the offset row tests the
            // origin.
            const QPoint p = horizontal ? QPoint(rect.left() + line, rect.center().y())
                                        : QPoint(rect.center().x(), rect.top() + line);
            QCOMPARE(QColor(image.pixel(p)), QColor(expected(bandOfLine.at(line))));
        }
        // Nothing spills outside the rectangle, not even the last band's extra line.
        QCOMPARE(image.pixel(rect.right() + 1, rect.bottom() + 1), Untouched);
        // Besides the corner, checks the row just below the left edge and the column just right of
        // the top edge, so spill in either direction is caught.
        QCOMPARE(image.pixel(rect.left(), rect.bottom() + 1), Untouched);
        QCOMPARE(image.pixel(rect.right() + 1, rect.top()), Untouched);
    }

    void halfwayChannelRoundsToEven()
    {
        QImage image = canvas(2, 8);
        {
            QPainter painter(&image);
            // Blue runs from 0 to 10 over 8 lines in 4 bands, so each band covers two lines, and
            // rows 2 and 6 sit inside bands 1 and 3.
            paintGradient(painter, QColor(0, 0, 0), QColor(0, 0, 10), false, QRect(0, 0, 2, 8), 4);
        }
        // Band 1: 10 / 4 = 2.5 -> 2; band 3: 7.5 -> 8.
        QCOMPARE(qBlue(image.pixel(0, 2)), 2);
        QCOMPARE(qBlue(image.pixel(0, 6)), 8);
    }

    void noColourFillsWithFrom()
    {
        QImage image = canvas(6, 6);
        {
            QPainter painter(&image);
            // Both colours are BGR integers here, so 0x0000FF is red. With NoBgrColor as the
            // second colour, the whole rectangle is expected to be the first colour, whatever the
            // step count.
            paintGradient(painter, 0x0000FF, NoBgrColor, false, QRect(1, 1, 4, 4), 64);
        }
        for (int y = 1; y <= 4; ++y)
            QCOMPARE(image.pixel(2, y), qRgb(255, 0, 0));
        // The rectangle starts at (1, 1), so the corner pixel must keep the sentinel.
        QCOMPARE(image.pixel(0, 0), Untouched);
    }

    void headerCell()
    {
        // 64 pixels high: one line per band.
        QImage image = canvas(40, 67);
        // right() is 38 and bottom() is 64. The cell starts at y = 1, so the line expected one
        // pixel above it, on row 0, still falls inside the image.
        const QRect cell(0, 1, 39, 64);
        {
            QPainter painter(&image);
            paintGridHeader(painter, cell, QString());
        }
        const QRgb line = qRgb(0xA6, 0xCA, 0xF0);
        QCOMPARE(image.pixel(10, 0), line); // one pixel above the cell
        QCOMPARE(image.pixel(cell.right(), 10), line);
        QCOMPARE(image.pixel(10, cell.bottom()), line);
        QCOMPARE(image.pixel(10, cell.top()), qRgb(255, 255, 255));
        // Band 62 of 64 from white to light blue: 255 + 62 * (0xC4 - 255) / 64 = 198.
        QCOMPARE(image.pixel(10, cell.bottom() - 1), qRgb(0xC6, 0xDE, 0xFF));
    }

    void headerCaptionStartsAtItsOffset()
    {
        QImage image = canvas(80, 29);
        const QRect cell(0, 1, 80, 28);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            paintGridHeader(painter, cell, QStringLiteral("WWW"));
        }
        int firstDarkX = -1;
        int firstDarkY = -1;
        // Columns are scanned left to right, so firstDarkX is the caption's leftmost dark pixel.
        // The second loop scans rows for its topmost one.
        for (int x = 0; x < image.width() && firstDarkX < 0; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                // The threshold sets the caption apart from everything else painted. The line
                // colour 0xA6CAF0 has qGray 195 and the gradient ends at 0xC4DDFF with qGray 217,
                // while black text is near 0.
                if (qGray(image.pixel(x, y)) < 128) {
                    firstDarkX = x;
                    break;
                }
            }
        }
        for (int y = 0; y < image.height() && firstDarkY < 0; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    firstDarkY = y;
                    break;
                }
            }
        }
        // Accepts the caption's first dark column 5 to 7 pixels from the cell's left edge, and
        // requires at least 3 pixels above its first dark row.
        QVERIFY2(firstDarkX >= cell.left() + 5 && firstDarkX <= cell.left() + 7,
                 qPrintable(QString::number(firstDarkX)));
        QVERIFY2(firstDarkY >= cell.top() + 3, qPrintable(QString::number(firstDarkY)));
    }

    // The row indicator is plain light blue; only the current row shows the arrow, and
    // it follows the current row.
    void indicatorFollowsCurrentRow()
    {
        QStandardItemModel model(3, 2);
        QTableView view;
        GridStyle::apply(&view);
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        // Grabs taken before the window is exposed would not show the styled painting, so the test
        // fails if exposure never arrives.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(1, 0));
        QHeaderView* rows = view.verticalHeader();
        // Counts the pixels with qGray below 128 in one row's section of the vertical header. The
        // light-blue background (qGray 217) scores 0, so any count comes from the arrow.
        const auto darkPixels = [rows](int row) {
            const QImage image = rows->grab().toImage();
            const int top = rows->sectionViewportPosition(row);
            int dark = 0;
            for (int y = top; y < top + rows->sectionSize(row); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
            return dark;
        };
        QVERIFY(darkPixels(1) > 0);
        QCOMPARE(darkPixels(0), 0);
        // Moving the current row must clear the arrow from row 1 and draw it on row 2, so the
        // header has to repaint when the current index changes.
        view.setCurrentIndex(model.index(2, 0));
        QCOMPARE(darkPixels(1), 0);
        QVERIFY(darkPixels(2) > 0);
        const QImage image = rows->grab().toImage();
        // Two pixels into row 0, which has no arrow, the header must be plain 0xC4DDFF.
        QCOMPARE(QColor(image.pixel(2, rows->sectionViewportPosition(0) + 2)), QColor(0xC4, 0xDD, 0xFF));
    }

    void headerAndEmptyAreaUseTheGradient()
    {
        QStandardItemModel model(1, 1);
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("姓名"));
        QTableView view;
        GridStyle::apply(&view);
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage header = view.horizontalHeader()->grab().toImage();
        // The x of the first section's last column. The checks at right - 2 on the top and bottom
        // rows, and at right halfway down, expect the line colour on the top, bottom and right
        // edges.
        const int right = view.horizontalHeader()->sectionSize(0) - 1;
        QCOMPARE(QColor(header.pixel(right - 2, 0)), QColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(QColor(header.pixel(right, header.height() / 2)), QColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(QColor(header.pixel(right - 2, header.height() - 1)), QColor(0xA6, 0xCA, 0xF0));
        // Below the only row the viewport shows the gradient, not the plain base colour.
        const QImage body = view.viewport()->grab().toImage();
        // A point near the viewport's bottom-right corner lies below the single row. Red under
        // 0xE0 with full blue means the point is well into the gradient towards 0xC4DDFF, where a
        // white base would give red 0xFF.
        const QColor low(body.pixel(body.width() - 5, body.height() - 3));
        QVERIFY2(low.red() < 0xE0 && low.blue() == 0xFF, qPrintable(low.name()));
    }
};

QTEST_MAIN(TestGridPainting)
#include "tst_gridpainting.moc"
