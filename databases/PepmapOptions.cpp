/*
 * Fills in Pepmap option limits so that a cap on undigested sites can be added. A range left at 0
 * to 0 counts as unset and is opened to the wide limit.
 */
#include "databases/PepmapOptions.h"

namespace zar {

void WidenUnsetLimits(PepmapOptions& o) {
    if (o.lengthMin == 0.0 && o.lengthMax == 0.0) o.lengthMax = kPepmapWideLength;
    if (o.massMin == 0.0 && o.massMax == 0.0) o.massMax = kPepmapWideMass;
}

PepmapOptions WithUndigestedSitesCap(PepmapOptions o, int sites) {
    // With fragment limits off, every range starts again from its widest span before the limits
    // are switched on.
    if (!o.limitFragments) {
        o.lengthMin = 0.0;
        o.lengthMax = kPepmapWideLength;
        o.massMin = 0.0;
        o.massMax = kPepmapWideMass;
        o.siteProximityMin = 0.0;
        o.siteProximityMax = kPepmapWideSites;
        o.undigestedSitesMin = 0.0;
        o.limitFragments = 1;
    }
    WidenUnsetLimits(o);
    o.undigestedSitesMax = sites;
    return o;
}

}  // namespace zar
