/*
 * Stores a generated report's pages. The first pages stay in memory, and later ones are written to
 * a temporary spool file in a raw binary layout that decode reads back field by field. appendPage
 * spools the previous page once the resident count is passed. page() returns resident pages in
 * place, or decodes spooled ones into a small cache. setFinalPageCount fills the count into
 * waiting texts of resident pages, and spooled pages get it as they are read back. Fonts, figure
 * keys and images are stored once each in tables that draw items refer to by index.
 */
#include "ReportDocument.h"

#include "Exception.h"

#include <QDir>
#include <QTemporaryFile>
#include <cstring>

namespace karve {

namespace {

// The page-count placeholder inside a pending text template.
const QString kCount = QStringLiteral("%2");

// Every spool failure, including a page found truncated while reading back, becomes a
// karve::Exception that carries the reason.
[[noreturn]] void spoolFailed(const QString& why) {
    throw Exception(
        QStringLiteral("Não foi possível guardar as páginas do relatório: %1").arg(why));
}

// Pages are written in this process's own layout and read back by it only.
template <typename T> void put(QByteArray& out, const T& value) {
    // Copies the value's in-memory bytes, so the layout depends on the type's size and byte order
    // in this process.
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Reads one value and advances in past it. memcpy allows any byte offset, and fewer than sizeof(T)
// bytes left throws instead of reading past end.
template <typename T> T take(const char*& in, const char* end) {
    T value;
    if (end - in < static_cast<std::ptrdiff_t>(sizeof(T)))
        spoolFailed(QStringLiteral("página truncada"));
    std::memcpy(&value, in, sizeof(T));
    in += sizeof(T);
    return value;
}

// The field order here must match decode exactly. Each text is written as its length in QChar
// units, followed by those units' raw bytes.
void encode(const ReportPage& page, QByteArray& out) {
    out.clear();
    put(out, static_cast<quint32>(page.items.size()));
    for (const ReportDrawItem& item : page.items) {
        put(out, item.kind);
        put(out, item.pending);
        put(out, item.checked);
        put(out, item.alignment);
        put(out, item.font);
        put(out, item.image);
        put(out, item.color);
        put(out, item.fill);
        put(out, item.penPoints);
        put(out, item.figure);
        put(out, item.rect.x());
        put(out, item.rect.y());
        put(out, item.rect.width());
        put(out, item.rect.height());
        put(out, static_cast<quint32>(item.text.size()));
        out.append(reinterpret_cast<const char*>(item.text.constData()),
                   item.text.size() * static_cast<qsizetype>(sizeof(QChar)));
    }
}

// Mirrors encode. The item count sizes the vector before the loop, and each text's length counts
// 2-byte QChar units, so a length of 5 needs 10 bytes.
void decode(const QByteArray& in, ReportPage& page) {
    const char* p = in.constData();
    const char* end = p + in.size();
    const auto count = take<quint32>(p, end);
    page.items.resize(count);
    for (ReportDrawItem& item : page.items) {
        item.kind = take<ReportDrawItem::Kind>(p, end);
        item.pending = take<ReportDrawItem::Pending>(p, end);
        item.checked = take<bool>(p, end);
        item.alignment = take<quint16>(p, end);
        item.font = take<qint32>(p, end);
        item.image = take<qint32>(p, end);
        item.color = take<QRgb>(p, end);
        item.fill = take<QRgb>(p, end);
        item.penPoints = take<float>(p, end);
        item.figure = take<qint32>(p, end);
        const auto x = take<double>(p, end);
        const auto y = take<double>(p, end);
        const auto w = take<double>(p, end);
        const auto h = take<double>(p, end);
        item.rect = QRectF(x, y, w, h);
        const auto length = take<quint32>(p, end);
        const auto bytes = static_cast<std::ptrdiff_t>(length) * 2;
        if (end - p < bytes)
            spoolFailed(QStringLiteral("página truncada"));
        item.text = QString(reinterpret_cast<const QChar*>(p), static_cast<qsizetype>(length));
        p += bytes;
    }
}

} // namespace

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

ReportPage& ReportDocument::appendPage(double widthMm, double heightMm) {
    // The previous last page is spooled only after more pages than resident exist. With 16
    // resident pages, starting page 17 spools nothing, while starting page 18 spools page 17
    // (index 16). Pages 1–16 and the page being generated stay in memory, and a slot already
    // spooled is skipped.
    if (pageCount() > m_residentPages && m_pages.back().page)
        spool(m_pages.back());
    Slot& slot = m_pages.emplace_back();
    slot.page = std::make_unique<ReportPage>();
    slot.widthMm = slot.page->widthMm = widthMm;
    slot.heightMm = slot.page->heightMm = heightMm;
    return *slot.page;
}

ReportPage& ReportDocument::lastPage() {
    // Only reachable before the first appendPage, since a new slot always holds its page.
    if (m_pages.empty() || !m_pages.back().page)
        throw Exception(QStringLiteral("Nenhuma página em geração."));
    return *m_pages.back().page;
}

// The spool file is created on first use in the system temp directory; QTemporaryFile replaces the
// X's with a unique name.
void ReportDocument::spool(Slot& slot) {
    if (!m_spool) {
        auto file = std::make_unique<QTemporaryFile>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("karve-paginas-XXXXXX")));
        if (!file->open())
            spoolFailed(file->errorString());
        m_spool = std::move(file);
        m_spoolEnd = 0;
    }
    encode(*slot.page, m_buffer);
    // A page read back in between moved the position.
    if (!m_spool->seek(m_spoolEnd) || m_spool->write(m_buffer) != m_buffer.size())
        spoolFailed(m_spool->errorString());
    // The slot records where its bytes start and how many there are; the in-memory page is then
    // released.
    slot.offset = m_spoolEnd;
    slot.bytes = m_buffer.size();
    m_spoolEnd += slot.bytes;
    slot.page.reset();
    ++m_spooled;
}

// A resident page is returned in place. A spooled one is looked up in the cache first. On a miss
// it is read into a fresh page while fewer than kCachedPages are cached, otherwise into the oldest
// entry's page, whose earlier reference then shows the new contents. A hit does not move its
// entry, so eviction follows read order.
const ReportPage& ReportDocument::page(int index) const {
    const Slot& slot = m_pages.at(static_cast<size_t>(index));
    if (slot.page)
        return *slot.page;
    for (const auto& [cached, page] : m_cache)
        if (cached == index)
            return *page;
    std::unique_ptr<ReportPage> page;
    if (m_cache.size() < kCachedPages) {
        page = std::make_unique<ReportPage>();
    } else {
        page = std::move(m_cache.front().second); // its storage is reused
        m_cache.erase(m_cache.begin());
    }
    page->widthMm = slot.widthMm;
    page->heightMm = slot.heightMm;
    if (!m_spool->seek(slot.offset))
        spoolFailed(m_spool->errorString());
    m_buffer = m_spool->read(slot.bytes);
    if (m_buffer.size() != slot.bytes)
        spoolFailed(m_spool->errorString());
    decode(m_buffer, *page);
    // Spooled bytes keep the %2 template as written, so the count is filled in on every read.
    fillPageCount(*page);
    m_cache.emplace_back(index, std::move(page));
    return *m_cache.back().second;
}

// Resident pages are filled in place; spooled ones on their next read.
void ReportDocument::setFinalPageCount(int count) {
    m_pageCount = QString::number(count);
    for (Slot& slot : m_pages)
        if (slot.page)
            fillPageCount(*slot.page);
    // Cached copies were read before the count was known.
    m_cache.clear();
}

// Does nothing until setFinalPageCount has run. After that, each PageCount text has every %2
// replaced and is marked no longer pending, so a second call leaves it alone. PageNumber texts are
// not touched here.
void ReportDocument::fillPageCount(ReportPage& page) const {
    if (m_pageCount.isEmpty())
        return;
    for (ReportDrawItem& item : page.items) {
        if (item.pending == ReportDrawItem::Pending::PageCount) {
            item.text.replace(kCount, m_pageCount);
            item.pending = ReportDrawItem::Pending::None;
        }
    }
}

// Styles with equal keys share one index. A new style is appended, so indexes already handed out
// stay valid.
int ReportDocument::fontIndex(const ReportFontStyle& font) {
    const QString key = font.key();
    auto it = m_fontKeys.constFind(key);
    if (it != m_fontKeys.constEnd())
        return *it;
    m_fonts.push_back(font);
    const int index = static_cast<int>(m_fonts.size()) - 1;
    m_fontKeys.insert(key, index);
    return index;
}

// Same scheme as fonts: one index per distinct key, appended in first-use order.
int ReportDocument::figureIndex(const QString& key) {
    auto it = m_figureIndexes.constFind(key);
    if (it != m_figureIndexes.constEnd())
        return *it;
    m_figureKeys.push_back(key);
    const int index = static_cast<int>(m_figureKeys.size()) - 1;
    m_figureIndexes.insert(key, index);
    return index;
}

// Compares cacheKey, which copies of one QImage share, so passing the same picture again returns
// its old index. The search is linear in the number of stored images.
int ReportDocument::addImage(const QImage& image) {
    // The same picture printed on every page is stored once.
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].cacheKey() == image.cacheKey())
            return static_cast<int>(i);
    }
    m_images.push_back(image);
    return static_cast<int>(m_images.size()) - 1;
}

} // namespace karve
