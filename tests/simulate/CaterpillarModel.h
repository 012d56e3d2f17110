#pragma once

#include <string>

namespace tessaly::simulate {

// The caterpillar (t1,(t2,(t3,...(tN-1,tN)...))) with every branch of
// length 1, rooted between t1 and the rest: it nests N - 1 parentheses deep.
inline std::string caterpillarModel(int taxa)
{
    std::string model;
    for (int taxon = 1; taxon < taxa; ++taxon)
        model += "(t" + std::to_string(taxon) + ":1,";
    model += "t" + std::to_string(taxa) + ":1";
    for (int clade = 1; clade < taxa - 1; ++clade)
        model += "):1";
    return model + ");";
}

} // namespace tessaly::simulate
