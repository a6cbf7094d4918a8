/*
 * Fills the process-wide login identity from the launcher's fields and hands out that single
 * instance.
 */
#include "login_identity.h"

namespace db {

// Fields past the tenth are ignored; on false, out is left as it was.
bool LoginIdentity::fromFields(const QStringList& fields, LoginIdentity& out) {
    if (fields.size() < 10)
        return false;
    out = {fields[0], fields[1], fields[2], fields[3], fields[4],
           fields[5], fields[6], fields[7], fields[8], fields[9]};
    return true;
}

LoginIdentity& loginIdentity() {
    static LoginIdentity identity;
    return identity;
}

} // namespace db
