/*
 * Builds and opens the web look-ups. A BLAST URL carries the encoded peptide as SEQUENCE, followed
 * by the fixed parameters of kBlastQuery. A Swiss-Prot URL is the settings' base path plus a
 * search page, with the encoded reference as the whole query. BlastPeptide and SwissProtReference
 * refuse empty input and otherwise hand the URL to the shell.
 */
#include "resultviews/views/BlastLookup.h"

#include "document/Settings.h"
#include "platform/gui/Shell.h"

#include <QUrlQuery>

namespace zar {

const char* const kBlastQuery =
    "&PROGRAM=blastp&DATALIB=nr&EXPECT=1000&ALIGNMENTS=30&DESCRIPTIONS=30&MATRIX=BLOSUM62&OVERVIEW="
    "isset&NCBI_GI=is_set"
    "&FILTER=none";

QUrl MakeBlastUrl(const QString& base, const QString& peptide) {
    // The base is trimmed so that stray spaces from the settings do not end up in the URL. Any
    // query it already has is kept ahead of the new items.
    QUrl url(base.trimmed(), QUrl::TolerantMode);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("SEQUENCE"),
                       QString::fromUtf8(QUrl::toPercentEncoding(peptide)));
    // The constant begins with '&', so skipping one character lets QUrlQuery read PROGRAM as the
    // first key. The fixed items are added after SEQUENCE, in their written order.
    const QUrlQuery fixed(QString::fromLatin1(kBlastQuery + 1));
    for (const auto& [key, value] : fixed.queryItems()) query.addQueryItem(key, value);
    url.setQuery(query);
    return url;
}

bool BlastPeptide(const QString& peptide) {
    if (peptide.isEmpty()) return false;
    return OpenWebUrlWithShell(MakeBlastUrl(GetNCBIBlastURL(), peptide));
}

QUrl MakeSwissProtUrl(const QString& base, SwissProtSearch search, const QString& reference) {
    const char* page = search == SwissProtSearch::Accession     ? "/sprot-search-ac"
                       : search == SwissProtSearch::Description ? "/sprot-search-de"
                                                                : "/sprot-search-ful";
    QUrl url(base.trimmed(), QUrl::TolerantMode);
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QLatin1String(page));
    // The query is the bare encoded reference, with no key and no '='. StrictMode keeps it as
    // already encoded.
    url.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(reference)), QUrl::StrictMode);
    return url;
}

bool SwissProtReference(SwissProtSearch search, const QString& reference) {
    if (reference.isEmpty()) return false;
    return OpenWebUrlWithShell(MakeSwissProtUrl(GetSwissProtURL(), search, reference));
}

}  // namespace zar
