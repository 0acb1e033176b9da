#include "platform/excel/XmlRootEnd.h"

#include <gtest/gtest.h>

#include <string>

using zar::XmlRootEnd;

namespace {

bool RootEndedIn(const std::string& text, std::size_t piece) {
    XmlRootEnd root;
    for (std::size_t at = 0; at < text.size(); at += piece)
        root.Feed(text.data() + at, std::min(piece, text.size() - at));
    return root.RootEnded();
}

// What the library writes: a declaration, attributes (a '>' or '/' inside quotes too), empty
// elements, comments, sections and instructions with the characters that end them. '|' marks
// where the root element ends; it is not part of the text.
const char* const kWholeParts[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a/>|",
    "<?xml version=\"1.0\"?><worksheet xmlns=\"x\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\">"
    "<v>0</v></c></row></sheetData></worksheet>|\r\n",
    "<a b='1>2' c=\"/\"><b/><c d=\"e/\"/>text &amp; more</a>|",
    "<!-- <a> --><a><!-- </a> -- --><b><![CDATA[</b></a>]]></b></a>| <!-- after -->",
    "<!DOCTYPE a><a><?pi what ?> ?> ?></a>|",
    "<a><!----></a>|",
};

TEST(XmlRootEnd, AWholePartEndsInAnyPiecesAndACutOneNever) {
    for (std::string text : kWholeParts) {
        const std::size_t rootEnd = text.find('|');
        text.erase(rootEnd, 1);
        for (const std::size_t piece :
             {std::size_t(1), std::size_t(2), std::size_t(7), text.size()})
            EXPECT_TRUE(RootEndedIn(text, piece)) << text << " in pieces of " << piece;
        for (std::size_t cut = 0; cut < rootEnd; ++cut)
            EXPECT_FALSE(RootEndedIn(text.substr(0, cut), 3)) << text << " cut at " << cut;
    }
}

TEST(XmlRootEnd, WhatIsNoWholePartIsRefused) {
    const char* const broken[] = {
        "",                         // nothing
        "<?xml version=\"1.0\"?>",  // no root
        "<a><b></a>",               // an element left open
        "<a></a></b>",              // closed once too often
        "<a/><b/>",                 // a second root
        "<a/>text",                 // text after the root
        "<a b=\"1></a>",            // inside a quote at the end
        "<a><!-- </a>",             // inside a comment
        "<a><![CDATA[</a>",         // inside a section
        "<a></a",                   // inside the end tag
        "<a><?pi</a>",              // inside an instruction
    };
    for (const std::string text : broken)
        for (const std::size_t piece : {std::size_t(1), std::size_t(4), text.size() + 1})
            EXPECT_FALSE(RootEndedIn(text, piece)) << text << " in pieces of " << piece;
}

}  // namespace
