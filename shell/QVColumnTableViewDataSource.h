#pragma once
// What the column grid asks of the owner of its positions.

#include <memory>

namespace scribora {

class QVColumnTableView;
class QVColumnTableViewCell;

class QVColumnTableViewDataSource {
public:
    // Optional operations, by the bit the grid caches for each.
    enum Operation : unsigned {
        CanMovePosition = 1u << 7,
        MovePosition = 1u << 8,
    };

    virtual ~QVColumnTableViewDataSource() = default;

    virtual int numberOfPositionsInColumnTableView(QVColumnTableView& tableView) = 0;
    // A configured cell; the owner dequeues it or makes a new one.
    virtual std::shared_ptr<QVColumnTableViewCell> cellForPositionAtIndex(QVColumnTableView& tableView,
                                                                          int position) = 0;

    // The optional operations this source answers (Operation bits); asked
    // once, when the source is set on a grid.
    virtual unsigned answeredOperations() const { return 0; }
    virtual bool canMovePositionAtIndex(QVColumnTableView& tableView, int position) {
        (void)tableView;
        (void)position;
        return true;
    }
    // The owner moves its item from one index to the other.
    virtual void movePositionAtIndex(QVColumnTableView& tableView, int position, int toIndex) {
        (void)tableView;
        (void)position;
        (void)toIndex;
    }
};

} // namespace scribora
