// A small JSON value with a parser and a writer, for the automation protocol and the event log.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace json {

class Value {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : type_(Type::Bool), bool_(b) {}
    Value(int n) : type_(Type::Number), number_(n) {}
    Value(long n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Value(long long n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Value(unsigned n) : type_(Type::Number), number_(n) {}
    Value(unsigned long n) : type_(Type::Number), number_(static_cast<double>(n)) {}
    Value(double n) : type_(Type::Number), number_(n) {}
    Value(const char* s) : type_(Type::String), string_(s) {}
    Value(std::string s) : type_(Type::String), string_(std::move(s)) {}
    Value(std::string_view s) : type_(Type::String), string_(s) {}

    static Value array() { Value v; v.type_ = Type::Array; return v; }
    static Value object() { Value v; v.type_ = Type::Object; return v; }

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_bool() const { return type_ == Type::Bool; }
    bool is_number() const { return type_ == Type::Number; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }

    bool as_bool(bool def = false) const { return type_ == Type::Bool ? bool_ : def; }
    double as_number(double def = 0) const { return type_ == Type::Number ? number_ : def; }
    // A number outside long long's range (a request may say 1e300) is no integer: def.
    long long as_int(long long def = 0) const {
        return type_ == Type::Number && number_ >= -9223372036854775808.0 && number_ < 9223372036854775808.0
                   ? static_cast<long long>(number_) : def;
    }
    const std::string& as_string() const { static const std::string empty; return type_ == Type::String ? string_ : empty; }

    // Arrays
    void push_back(Value v) { make(Type::Array); items_.push_back(std::move(v)); }
    size_t size() const { return type_ == Type::Array ? items_.size() : (type_ == Type::Object ? members_.size() : 0); }
    const Value& operator[](size_t i) const { static const Value null; return i < items_.size() ? items_[i] : null; }
    const std::vector<Value>& items() const { return items_; }

    // Objects: members keep their insertion order.
    Value& operator[](const std::string& key);
    const Value& get(const std::string& key) const;
    bool has(const std::string& key) const;
    const std::vector<std::pair<std::string, Value>>& members() const { return members_; }

    std::string dump() const;

private:
    void make(Type t) { if (type_ == Type::Null) type_ = t; }

    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Value> items_;
    std::vector<std::pair<std::string, Value>> members_;
};

// Parses one JSON text; nullopt (and a reason in *error) when it is malformed or nested deeper
// than max_depth.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr, int max_depth = 64);

}  // namespace json
