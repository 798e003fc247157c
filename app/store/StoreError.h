#pragma once

#include <stdexcept>
#include <string>

namespace kubrio::store {

// Every failure of the data store; what() is the text shown to the user.
class TStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kubrio::store
