#pragma once
// The generated families as tables that the type table tests walk: each type's name, how to
// make one, and its members by key and kind. The request family is expanded in
// BackendRequestTableTest.cpp, the families that are read in BackendTypeTableTest.cpp.
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendData.h"
#include "backend/BackendRequest.h"
#include "backend/BackendResponse.h"

namespace backendtable {

enum class Kind { Text, Number, Flag, Json, List, Date, Attributes, Raw, Object, ObjectList, TextList, RawList };

// Plain function pointers keep this expansion of the tables cheap to compile.
struct Member {
    const char* key;
    Kind kind;
    // Requests: calls the setter with a sample of its kind.
    void (*set)(backend::BackendRequest&);
    // Responses, messages, data types: the getter's result in a comparable form.
    backend::Json (*get)(const backend::BackendData&);
};

struct TypeInfo {
    std::string name;
    std::shared_ptr<backend::BackendData> (*make)(backend::JsonPtr);
    std::shared_ptr<backend::BackendRequest> (*makeRequest)();
    bool (*isSelf)(const backend::BackendResponse&);
    std::string messageType;
    std::vector<Member> members;
};

const double SAMPLE_DATE = 1425539381000.0;  // 2015-03-05T07:09:41Z

std::vector<TypeInfo> requestTable();
std::vector<TypeInfo> responseTable();
std::vector<TypeInfo> messageTable();
std::vector<TypeInfo> dataTable();

}  // namespace backendtable
