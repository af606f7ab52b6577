/*
 * Answers false for a wrapper over nothing or over a non-object.
 */
#include "backend/BackendResponse.h"

namespace backend {

bool BackendResponse::HasErrors() const { return data && data->is_object() && data->contains("error"); }

}  // namespace backend
