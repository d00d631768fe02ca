// The shell's access-control store and its check of each page call.
//
// The store holds two things: the permission catalogue (what every service could grant) and the
// resolved permissions (what the application's capability does grant). The catalogue is kept
// for completeness of the store; the check reads only the resolved permissions. Each concern
// has a header of its own; this one brings them together for the shell's users of the store.
#pragma once

#include "acl_catalogue.h"
#include "acl_check.h"
#include "acl_resolve.h"
